// Entry point of the tests that run the Qt layer offscreen. Any warning Qt prints fails the test
// that caused it, so a wrong connection or a missing resource does not pass unnoticed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex warningsMutex;
std::vector<std::string> warnings;

void RecordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // The offscreen platform says so of window-manager requests it has no use for.
    if (message.startsWith("This plugin does not support")) return;
    // A tray icon watches for X11 trays, a signal only the xcb platform has.
    if (message.contains("systemTrayWindowChanged")) return;
    std::lock_guard<std::mutex> lock(warningsMutex);
    warnings.push_back(message.toStdString());
}

class FailOnQtWarnings : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        std::vector<std::string> seen;
        {
            std::lock_guard<std::mutex> lock(warningsMutex);
            seen.swap(warnings);
        }
        for (const std::string& message : seen) ADD_FAILURE() << "Qt warned: " << message;
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qInstallMessageHandler(RecordQtMessage);
    testing::UnitTest::GetInstance()->listeners().Append(new FailOnQtWarnings);
    return RUN_ALL_TESTS();
}
