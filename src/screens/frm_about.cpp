/*
 * Shows a modal window about the program and, on request, starts a tool whose path is looked up in
 * the registry. Load creates the controls before Form_Load fills in their texts, and Unload drops
 * the form together with the label pointers into it, so the next ShowModal builds a new window.
 * StartSysInfo tries one registry value as a complete path, then another as a folder, both read
 * through GetKeyValue. Run-time errors raised on the way are trapped there and end in the same
 * message as a failed lookup.
 */
#include "screens/frm_about.h"

#include <utility>

#include "runtime/runtime_error.h"
#include "screens/format_text.h"

namespace ostrevane {

namespace {
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;

// READ_CONTROL with the query, set, create-subkey, enumerate, notify and create-link key rights.
constexpr std::int32_t kKeyAccess = 0x2003F;
constexpr std::int32_t kValueBufferSize = 1024;

constexpr const char* kSysInfoUnavailable = "System Information Is Unavailable At This Time";

constexpr const char* kCrLf = "\r\n";

// The code of the character at the 1-based `position`; a position outside the text is an
// invalid argument.
int CharCodeAt(const std::string& text, std::int32_t position) {
    if (position < 1 || position > static_cast<std::int32_t>(text.size())) {
        Raise(kInvalidProcedureCall);
    }
    // The cast keeps codes above 127 from turning negative where char is signed.
    return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]);
}

// Gives the high half first and keeps a leading zero: 10 becomes "0A". GetKeyValue strings several
// bytes together, so a dropped zero would shift the digits before it.
std::string TwoHexDigits(unsigned char code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[code >> 4], kDigits[code & 0x0F]};
}
}  // namespace

std::string AboutDescription() {
    std::string text;
    text += "This Application will allow the user to place ";
    text += "a customized shortcut menu on the system tray. This program ";
    text += "was written by the Ostrevane developers and is kept by the Ostrevane project.";
    text += kCrLf;
    text += kCrLf;
    text += "Contact:";
    text += kCrLf;
    text += "The Ostrevane developers";
    text += kCrLf;
    text += "through the issue tracker";
    text += kCrLf;
    text += "of the Ostrevane project.";
    text += kCrLf;
    text += kCrLf;
    text += "Please report any problem, with the steps that lead to it, on that issue tracker.";
    text += kCrLf;
    text += "And thanks for using Ostrel!";
    return text;
}

// AboutServices holds references, so the services have to outlive this object; the AppInfo is kept
// as the box's own copy.
frmAbout::frmAbout(AboutServices services, AppInfo app)
    : services_(services), app_(std::move(app)) {}

frmAbout::~frmAbout() = default;

void frmAbout::ShowModal() {
    Load();
    // Closing the box unloads it from inside this call.
    form_->ShowModal();
}

void frmAbout::Load() {
    // A repeated call keeps the existing window; building a second one would replace the form that
    // the label pointers refer to.
    if (form_) return;
    CreateControls();
    Form_Load();
}

void frmAbout::Unload() {
    // IsLoaded turns false here. The labels belong to the form, so their pointers are cleared in
    // the same step and cannot be left pointing at destroyed controls.
    form_.reset();
    lblTitle_ = lblVersion_ = lblDescription_ = nullptr;
}

void frmAbout::CreateControls() {
    form_ = services_.runtime.CreateForm({
        .name = "frmAbout",
        .clientWidth = 5730,
        .clientHeight = 4275,
        .titleBar = true,
        .showInTaskbar = false,
        .programIcon = true,  // centred: no position given
    });

    form_->AddImage({.name = "picIcon",
                     .rect = {240, 120, 540, 540},
                     .stretch = false,
                     .accessibleName = app_.Title + " icon"});
    lblTitle_ = &form_->AddLabel({.name = "lblTitle",
                                  .rect = {1050, 195, 3285, 480},
                                  .font = {"MS Sans Serif", 18.0f, true},
                                  .foreColor = 0x000000});
    lblVersion_ = &form_->AddLabel({.name = "lblVersion", .rect = {4440, 360, 1125, 225}});
    lblDescription_ = &form_->AddLabel({.name = "lblDescription",
                                        .rect = {210, 840, 4965, 2730},
                                        .wordWrap = true,
                                        .foreColor = 0x000000});

    // The etched separator above the buttons: a grey line with a white one below it.
    form_->AddLine(
        {.name = "Line1(1)", .x1 = 90, .y1 = 3645, .x2 = 5654, .y2 = 3645, .color = 0x808080});
    form_->AddLine({.name = "Line1(0)",
                    .x1 = 105,
                    .y1 = 3660,
                    .x2 = 5654,
                    .y2 = 3660,
                    .color = 0xFFFFFF,
                    .widthPixels = 2});

    CommandButton& cmdOK = form_->AddButton({.name = "cmdOK",
                                             .rect = {4245, 3840, 1260, 345},
                                             .caption = "OK",
                                             .tabIndex = 0,
                                             .isDefault = true,
                                             .isCancel = true});
    CommandButton& cmdSysInfo = form_->AddButton({.name = "cmdSysInfo",
                                                  .rect = {2880, 3840, 1245, 345},
                                                  .caption = "&System Info...",
                                                  .tabIndex = 1});

    form_->SetFocusTo("cmdOK");
    // The handlers capture this object's address. The form that holds them is a member, so they do
    // not outlast it as long as the object stays where it is.
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdSysInfo.Click = [this] { cmdSysInfo_Click(); };
    form_->CloseRequested = [this] { Unload(); };
}

void frmAbout::Form_Load() {
    form_->SetCaption("About " + app_.Title);
    lblVersion_->SetCaption(VersionText(app_));
    lblTitle_->SetCaption(app_.Title);
    lblDescription_->SetCaption(AboutDescription());
}

void frmAbout::cmdOK_Click() { Unload(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
    std::string SysInfoPath;
    // Set only after Shell has returned, so an error raised by Shell leaves it false and the
    // message is shown.
    bool started = false;
    WithErrorTrap(
        [&] {
            // GetKeyValue takes its arguments by non-const reference, so the constants are copied
            // into variables first.
            HKEY root = HKEY_LOCAL_MACHINE;
            std::string key = kSysInfoKey;
            std::string value = kSysInfoValue;
            // The second location is tried only when this read returns False. An error raised by
            // the read or by Shell leaves the whole body, so it skips the second attempt and goes
            // straight to the message.
            if (GetKeyValue(root, key, value, SysInfoPath)) {
                // Started as read: a path that names no program fails in Shell.
                services_.shell.Shell(SysInfoPath, vbNormalFocus);
                started = true;
                return;
            }
            key = kSysInfoLocationKey;
            value = kSysInfoLocationValue;
            if (GetKeyValue(root, key, value, SysInfoPath)) {
                const std::string program = std::string("\\") + kSysInfoProgram;
                // This value names a folder, so the program name is added after a backslash, and
                // the result is started only if Dir finds it.
                if (!services_.files.Dir(SysInfoPath + program).empty()) {
                    SysInfoPath += program;
                    services_.shell.Shell(SysInfoPath, vbNormalFocus);
                    started = true;
                }
            }
        },
        [](int /*number*/) {});
    // Stands outside the trap, so an error raised by the message box itself reaches the caller
    // instead of being swallowed.
    if (!started) services_.messageBoxes.MsgBox(kSysInfoUnavailable, vbOKOnly);
}

std::int16_t frmAbout::GetKeyValue(HKEY& KeyRoot, std::string& KeyName, std::string& SubKeyRef,
                                   std::string& KeyVal) {
    Registry& registry = services_.registry;
    HKEY hKey = 0;
    std::int32_t KeyValType = 0;
    std::int32_t KeyValSize = 0;
    std::string tmpVal;

    // Shared by both failing exits, so that neither leaves an earlier text in KeyVal or skips
    // closing the key.
    const auto failed = [&] {
        KeyVal = "";
        registry.RegCloseKey(hKey);  // still 0 when the open failed
        return kFalse;
    };

    if (registry.RegOpenKeyExA(KeyRoot, KeyName, 0, kKeyAccess, hKey) != ERROR_SUCCESS) {
        return failed();
    }
    tmpVal.assign(kValueBufferSize, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes stored, which the
    // trimming below relies on.
    KeyValSize = kValueBufferSize;
    if (registry.RegQueryValueExA(hKey, SubKeyRef, 0, KeyValType, tmpVal.data(), KeyValSize) !=
        ERROR_SUCCESS) {
        return failed();
    }

    // Drops a terminating NUL whether or not the stored size counts it. A size of 0 asks for
    // the character at position 0: an invalid argument that leaves this function at once.
    if (CharCodeAt(tmpVal, KeyValSize) == 0) {
        // "abc" stored with its NUL has size 4: position 4 holds 0, so three characters stay.
        // Stored without it, size 3 ends on "c" and all three are kept.
        tmpVal.resize(static_cast<std::size_t>(KeyValSize - 1));
    } else {
        tmpVal.resize(static_cast<std::size_t>(KeyValSize));
    }

    switch (KeyValType) {
        case REG_SZ:
            KeyVal = tmpVal;
            break;
        case REG_DWORD:
            // The number's bytes are stored low first: read them most significant first.
            for (auto i = static_cast<std::int32_t>(tmpVal.size()); i >= 1; --i) {
                KeyVal += TwoHexDigits(
                    static_cast<unsigned char>(tmpVal[static_cast<std::size_t>(i - 1)]));
            }
            // The trimming above also takes a zero top byte off a number, which does not change
            // its value: bytes 03 02 01 00 become 03 02 01, are read backwards as "010203" and
            // give "66051". Four FF bytes keep all eight digits and give "-1".
            KeyVal = Format("&h" + KeyVal);
            break;
        default:
            break;  // KeyVal keeps what it held
    }

    registry.RegCloseKey(hKey);
    return kTrue;
}

}  // namespace ostrevane
