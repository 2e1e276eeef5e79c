// The tray contracts over the in-memory stand-in and the Qt layer.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <functional>

#include "platform/contracts/tray_contract.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_program_icon.h"
#include "platform/qt/tray/qt_tray.h"

namespace ostrevane::tray_contract {
namespace {

// The Qt layer, offscreen, as on a desktop with a StatusNotifierItem host: icons are made at
// once.
class QtTrayLayer {
public:
    static constexpr const char* kName = "Qt";
    static constexpr bool kAFailedDefaultItemCallClearsTheMark = false;
    TrayWindows& Windows() { return tray_.Windows(); }
    MenuApi& Menus() { return tray_.Menus(); }
    NotifyIcons& Icons() { return tray_.Icons(); }
    Shown ShownItems(const Menu&, HMENU handle) const {
        QMenu& menu = *tray_.Menus().MenuWidget(handle);
        emit menu.aboutToShow();  // the layer hands new items over when the menu is about to show
        Shown shown;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible()) continue;
            const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
            shown.push_back((action == menu.defaultAction() ? "*" + text : text).toStdString());
        }
        return shown;
    }
    bool IconShown(HWND hWnd, std::uint32_t uID) const {
        return tray_.Icons().TrayIcon(hWnd, uID) != nullptr;
    }
    // A StatusNotifierItem host reports the right button as a context request.
    void ReleaseRightButtonOver(HWND hWnd, std::uint32_t uID) {
        emit tray_.Icons().TrayIcon(hWnd, uID)->activated(QSystemTrayIcon::Context);
        QTest::qWait(20);  // delivered from the event loop
    }
    float TwipsPerPixelX() const { return runtime_.TwipsPerPixelX(); }

private:
    QtFormsRuntime runtime_{ProgramIcon()};
    QtTray tray_{runtime_,
                 ProgramIcon(),
                 {.waitForTray = false,
                  .statusNotifierHostPresent = [] { return true; },
                  .xembedTrayPresent = [] { return false; },
                  .watchForTrays = [](QObject&, std::function<void()>) {}}};
};

using Layers = testing::Types<MemoryTrayLayer, QtTrayLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, TrayContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::tray_contract
