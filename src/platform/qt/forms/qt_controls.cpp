#include "platform/qt/forms/qt_controls.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <cmath>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_program_files_filter.h"
#include "platform/qt/forms/qt_text.h"

namespace ostrevane {

namespace {

constexpr float kLikelyStep = 4.0f;  // points

// A field cuts what is pasted past its limit of 32,767 UTF-16 units at a unit, which may fall
// inside a character outside the first plane; its first half alone would be read back as '?'.
// Such a half is dropped, so the field holds whole characters only.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        for (qsizetype i = 0; i < input.size();) {
            const bool pair =
                input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate();
            if (pair) {
                i += 2;
            } else if (input[i].isSurrogate()) {
                input.remove(i, 1);
                if (position > i) --position;
            } else {
                ++i;
            }
        }
        return Acceptable;
    }
};

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
}  // namespace

QtLabel::QtLabel(QtFormsRuntime& runtime, QLabel* label, const LabelSpec& design)
    : runtime_(runtime),
      label_(label),
      autoSize_(design.autoSize),
      alignment_(design.alignment),
      left_(static_cast<float>(design.rect.left)),
      top_(static_cast<float>(design.rect.top)),
      fontSize_(design.font.size) {
    FitToText();
}

std::string QtLabel::Caption() const { return label_ ? S(label_->text()) : std::string(); }

void QtLabel::SetCaption(const std::string& caption) {
    if (!label_) return;
    label_->setText(Q(caption));
    FitToText();
}

void QtLabel::SetLeft(float twips) {
    left_ = twips;
    Place();
}

void QtLabel::SetTop(float twips) {
    top_ = twips;
    Place();
}

void QtLabel::SetFontSize(float points) {
    const float step = points - fontSize_;
    fontSize_ = points;
    if (!label_ || points <= 0) return;
    QFont font = label_->font();
    font.setPointSizeF(points);
    label_->setFont(font);
    FitToText();
    // A label grown or shrunk by a small step is likely to take the next step soon: its font is
    // made ready while the thread next waits.
    const float next = points + step;
    if (step != 0 && std::abs(step) <= kLikelyStep && next > 0) {
        font.setPointSizeF(next);
        runtime_.PrepareFontDuringNextSleep(font, label_->text());
    }
}

void QtLabel::Place() {
    if (label_) label_->move(runtime_.ToPixels(left_), runtime_.ToPixels(top_));
}

// An auto-size label's box follows its text and font. The edge its text is aligned to stays
// where it is (the left edge, the right edge of a right-aligned label, the centre of a centred
// one), so a longer text grows away from that edge; Left then reads the box's new left edge.
void QtLabel::FitToText() {
    if (!label_ || !autoSize_) return;
    const float twipsPerPixel = runtime_.TwipsPerPixelX();
    const float before = static_cast<float>(label_->width()) * twipsPerPixel;
    label_->adjustSize();
    const float after = static_cast<float>(label_->width()) * twipsPerPixel;
    if (alignment_ == TextAlignment::Right) left_ += before - after;
    if (alignment_ == TextAlignment::Center) left_ += (before - after) / 2;
    Place();
}

QtButton::QtButton(EventGate gate, QPushButton* button) : button_(button) {
    QObject::connect(button, &QPushButton::clicked, button, [this, gate] { gate.Raise(Click); });
}

std::string QtButton::Caption() const { return button_ ? S(button_->text()) : std::string(); }
void QtButton::SetCaption(const std::string& caption) {
    if (button_) button_->setText(Q(caption));
}
bool QtButton::Enabled() const { return button_ && button_->isEnabled(); }
void QtButton::SetEnabled(bool enabled) {
    if (button_) button_->setEnabled(enabled);
}

QtTextBox::QtTextBox(EventGate gate, QLineEdit* edit) : edit_(edit), gate_(gate) {
    edit->setValidator(new WholeCharacters(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, gate] { gate.Raise(Change); });
}

std::string QtTextBox::Text() const {
    if (!edit_) return {};
    const QString text = edit_->text();
    return text == shown_ ? written_ : S(text);
}

void QtTextBox::SetText(const std::string& text) {
    if (!edit_ || Text() == text) return;
    // What the field will hold: no more than it takes, converted from no more bytes than that.
    QString shown = FirstCharacters(text, edit_->maxLength());
    const bool sameText = shown == edit_->text();
    // Set before the write, whose change event reads the text.
    written_ = text;
    shown_ = shown;
    if (sameText) {
        // Other bytes that look the same: Qt sees no change, but the text did change.
        gate_.Raise(Change);
    } else {
        // textChanged is emitted synchronously inside setText.
        edit_->setText(shown);
    }
}

QtListBox::QtListBox(EventGate gate, QListWidget* list) : list_(list) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, gate] {
        if (!changingRows_) gate.Raise(Click);
    });
}

void QtListBox::Clear() {
    if (!list_) return;
    changingRows_ = true;
    list_->clear();
    changingRows_ = false;
}

void QtListBox::AddItem(const std::string& text) {
    if (!list_) return;
    changingRows_ = true;
    list_->addItem(ShownName(text));
    changingRows_ = false;
}

int QtListBox::ListCount() const { return list_ ? list_->count() : 0; }

std::string QtListBox::List(int row) const {
    if (!list_ || row < 0 || row >= list_->count()) return {};
    return S(list_->item(row)->text());
}

int QtListBox::ListIndex() const {
    if (!list_) return -1;
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

int QtListBox::SelCount() const {
    return list_ ? static_cast<int>(list_->selectedItems().size()) : 0;
}

void QtListBox::SetListIndex(int row) {
    if (!list_) return;
    changingRows_ = true;
    if (row >= 0 && row < list_->count()) {
        list_->setCurrentRow(row);
    } else {
        list_->clearSelection();
    }
    changingRows_ = false;
}

QtComboBox::QtComboBox(QComboBox* combo) : combo_(combo) {}

int QtComboBox::ListIndex() const { return combo_ ? combo_->currentIndex() : -1; }

void QtComboBox::SetListIndex(int row) {
    if (!combo_) return;
    combo_->setCurrentIndex(row >= 0 && row < combo_->count() ? row : -1);
}

QWidget* QtFrame::Widget() const { return box_; }

QtTimer::QtTimer(EventGate gate, QTimer* timer) : timer_(timer) {
    // A timer never fires before its interval has passed; Qt's default, coarse timers may fire
    // up to 5 % early.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, gate] { gate.Raise(Tick); });
}

int QtTimer::Interval() const { return timer_ ? timer_->interval() : 0; }

void QtTimer::SetInterval(int milliseconds) {
    if (!timer_) return;
    timer_->setInterval(milliseconds);
    Apply();
}

void QtTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

// A timer counts only while it is enabled and has an interval; changing either starts the
// count afresh.
void QtTimer::Apply() {
    if (!timer_) return;
    if (enabled_ && timer_->interval() > 0) {
        timer_->start();
    } else {
        timer_->stop();
    }
}

void QtFileOpenDialog::ShowOpen() {
    QFileDialog dialog(parent_, Q(title_));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    // "description|pattern". A pattern for Windows programs means programs here: folders to
    // move through and files the user may run.
    const std::string::size_type bar = filter_.find('|');
    const QString description = Q(filter_.substr(0, bar)).trimmed();
    const QString pattern = bar == std::string::npos ? QString("*") : Q(filter_.substr(bar + 1));
    if (pattern.compare("*.exe", Qt::CaseInsensitive) == 0) {
        dialog.setNameFilter(description + " (*)");
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
        dialog.setProxyModel(new ProgramFilesFilter(&dialog));
    } else if (!filter_.empty()) {
        dialog.setNameFilter(description + " (" + pattern + ")");
    }

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        fileName_ = S(dialog.selectedFiles().first());
    }
}

}  // namespace ostrevane
