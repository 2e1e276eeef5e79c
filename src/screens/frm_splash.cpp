#include "screens/frm_splash.h"

#include <utility>

namespace ostrevane {

namespace {
constexpr int kTimerInterval = 3000;  // ms, counted from the end of the animation
constexpr int kGrowthSteps = 32;
constexpr int kGrowthPause = 11;   // ms before each growth step
constexpr int kGrowthRise = 37;    // twips the title moves down per step
constexpr int kSlideSteps = 3120;  // one twip to the left per step
}  // namespace

frmSplash::frmSplash(FormsRuntime& runtime, AppInfo app, std::function<void()> loadTrayForm)
    : runtime_(runtime), app_(std::move(app)), loadTrayForm_(std::move(loadTrayForm)) {}

frmSplash::~frmSplash() = default;

void frmSplash::Load() {
    if (form_) return;
    CreateControls();
    Form_Load();
}

void frmSplash::Unload() {
    form_.reset();
    lblProductName_ = lblPlatform_ = lblVersion_ = lblCopyright_ = lblAuthor_ = nullptr;
    tmrLoadControl_ = nullptr;
}

void frmSplash::CreateControls() {
    form_ = runtime_.CreateForm({
        .name = "frmSplash",
        .caption = "",
        .clientWidth = 7305,
        .clientHeight = 3720,
        .titleBar = false,
        .showInTaskbar = false,
        .position = std::pair{1065, 1740},  // not centred
        .systemBackColor = 3,               // inactive title bar
        .keyPreview = true,
    });

    lblProductName_ = &form_->AddLabel({.name = "lblProductName",
                                        .rect = {1320, 120, 5385, 765},
                                        .font = {"Arial", 32.25f, true},
                                        .alignment = TextAlignment::Center,
                                        .autoSize = true});
    form_->AddImage({.name = "Image1", .rect = {600, 840, 1080, 1560}, .stretch = true});
    lblPlatform_ = &form_->AddLabel({.name = "lblPlatform",
                                     .rect = {7230, 2040, 2880, 360},
                                     .font = {"Arial", 15.75f, true},
                                     .alignment = TextAlignment::Right,
                                     .autoSize = true});
    lblPlatform_->SetCaption("For Windows 95/98");
    lblVersion_ = &form_->AddLabel({.name = "lblVersion",
                                    .rect = {9210, 2400, 885, 285},
                                    .font = {"Arial", 12.0f, true},
                                    .alignment = TextAlignment::Right,
                                    .autoSize = true});
    lblCopyright_ = &form_->AddLabel({.name = "lblCopyright",
                                      .rect = {7695, 2760, 2415, 255},
                                      .font = {"Arial", 8.25f, false},
                                      .alignment = TextAlignment::Right});
    lblAuthor_ = &form_->AddLabel({.name = "lblAuthor",
                                   .rect = {7695, 3000, 2415, 255},
                                   .font = {"Arial", 8.25f, false},
                                   .alignment = TextAlignment::Right});
    tmrLoadControl_ = &form_->AddTimer("tmrLoadControl");

    tmrLoadControl_->Tick = [this] { tmrloadcontrol_Timer(); };
    form_->Click = [this] { form_Click(); };
    form_->KeyPress = [this](int keyAscii) { Form_KeyPress(static_cast<std::int16_t>(keyAscii)); };
}

void frmSplash::Form_Load() {
    lblVersion_->SetCaption(VersionText(app_));
    lblProductName_->SetCaption(app_.ProductName);
    lblCopyright_->SetCaption(app_.LegalCopyright);
    lblAuthor_->SetCaption(app_.Comments);
    tmrLoadControl_->SetInterval(kTimerInterval);
    form_->Show();

    for (k_ = 1; k_ <= kGrowthSteps; ++k_) {
        runtime_.Sleep(kGrowthPause);
        // A pause is a wait like any other: a program ended during it goes no further. (Qt's
        // Sleep handles no events, so there the end comes once the load has returned.)
        if (!form_ || runtime_.HasEnded()) return;
        lblProductName_->SetFontSize(k_);
        lblProductName_->SetTop(lblProductName_->Top() + kGrowthRise);
    }

    // The credit line slides in with the others and comes to rest under the copyright line.
    for (k_ = 1; k_ <= kSlideSteps; ++k_) {
        lblCopyright_->SetLeft(lblCopyright_->Left() - 1);
        lblPlatform_->SetLeft(lblPlatform_->Left() - 1);
        lblVersion_->SetLeft(lblVersion_->Left() - 1);
        lblAuthor_->SetLeft(lblAuthor_->Left() - 1);
    }

    tmrLoadControl_->SetEnabled(true);
}

void frmSplash::tmrloadcontrol_Timer() { HandOver(); }

void frmSplash::form_Click() { HandOver(); }

void frmSplash::Form_KeyPress(std::int16_t /*KeyAscii*/) { HandOver(); }

void frmSplash::HandOver() {
    // The tray form's load may wait in a nested event loop (a message box) while the splash is
    // still loaded; a click or tick delivered there must not load a second tray form.
    if (handingOver_) return;
    handingOver_ = true;
    loadTrayForm_();
    Unload();
}

}  // namespace ostrevane
