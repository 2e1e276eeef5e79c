#include "platform/qt/forms/qt_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

namespace ostrevane {

namespace {

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Where the character after the first `characters` ones starts; the text's size when it holds
// no more. Only the bytes up to there are looked at.
std::size_t EndOfFirst(std::string_view utf8, qsizetype characters) {
    qsizetype seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (StartsCharacter(utf8[i]) && seen++ == characters) return i;
    }
    return utf8.size();
}

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString FirstCharacters(std::string_view utf8, qsizetype characters) {
    // A character outside the first plane takes two QChars: the count is kept in QChars, as
    // Qt's own limits are, and a character whose second half would not fit is left out whole.
    QString text = FromUtf8(utf8.substr(0, EndOfFirst(utf8, characters))).left(characters);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    return text;
}

QString ShownName(std::string_view utf8) {
    const std::size_t end = EndOfFirst(utf8, kLongestShownName);
    if (end == utf8.size()) return FromUtf8(utf8);
    QString shown = FromUtf8(utf8.substr(0, EndOfFirst(utf8, kLongestShownName - 1)));
    shown += QChar(0x2026);
    return shown;
}

QString MenuItemText(std::string_view utf8) {
    const QString shown = ShownName(utf8);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return shown;
    const int widest = screen->availableGeometry().width() / 2;
    // Most names have too few characters to be too wide even in the font's widest glyph, and
    // are never measured; the widest glyph is looked up once per font, not per item.
    const QFont font = QApplication::font("QMenu");
    // Kept past the application's end, when a QFont can no longer be destroyed safely.
    static QFont& glyphsFont = *new QFont;
    static int widestGlyph = -1;
    if (widestGlyph < 0 || font != glyphsFont) {
        glyphsFont = font;
        widestGlyph = QFontMetrics(font).maxWidth();
    }
    if (shown.size() * widestGlyph <= widest) return shown;
    return QFontMetrics(font).elidedText(shown, Qt::ElideRight, widest, Qt::TextShowMnemonic);
}

}  // namespace ostrevane
