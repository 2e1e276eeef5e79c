#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "platform/forms.h"
#include "platform/shared/event_gate.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace ostrevane {

class QtFormsRuntime;

// Qt widgets behind the control interfaces. Positions are kept in twips, as the form set them,
// and turned into pixels for the widget.

class QtLabel : public Label {
public:
    QtLabel(QtFormsRuntime& runtime, QLabel* label, const LabelSpec& design);
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    float Left() const override { return left_; }
    void SetLeft(float twips) override;
    float Top() const override { return top_; }
    void SetTop(float twips) override;
    float FontSize() const override { return fontSize_; }
    void SetFontSize(float points) override;

private:
    void Place();
    void FitToText();

    QtFormsRuntime& runtime_;
    QPointer<QLabel> label_;
    bool autoSize_;
    TextAlignment alignment_;
    float left_, top_, fontSize_;
};

class QtButton : public CommandButton {
public:
    QtButton(EventGate gate, QPushButton* button);
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;

private:
    QPointer<QPushButton> button_;
};

// Hands back exactly the bytes last written while the field still shows what it made of them,
// even when they are not UTF-8 (shown as replacement characters) or longer than the field holds
// (32,767 characters): an entry whose name the user leaves alone keeps it byte for byte. Once
// the user changes the text, the field's text is handed back as UTF-8.
class QtTextBox : public TextBox {
public:
    QtTextBox(EventGate gate, QLineEdit* edit);
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QPointer<QLineEdit> edit_;
    EventGate gate_;
    std::string written_;  // the bytes last written
    QString shown_;        // the field's text they made
};

class QtListBox : public ListBox {
public:
    QtListBox(EventGate gate, QListWidget* list);
    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int row) const override;
    int ListIndex() const override;
    int SelCount() const override;
    void SetListIndex(int row) override;

private:
    QPointer<QListWidget> list_;
    bool changingRows_ = false;  // the program, not the user, is changing the rows
};

class QtComboBox : public ComboBox {
public:
    explicit QtComboBox(QComboBox* combo);
    int ListIndex() const override;
    void SetListIndex(int row) override;

private:
    QPointer<QComboBox> combo_;
};

class QtFrame : public Frame {
public:
    explicit QtFrame(QGroupBox* box) : box_(box) {}
    QWidget* Widget() const;

private:
    QPointer<QGroupBox> box_;
};

class QtTimer : public Timer {
public:
    QtTimer(EventGate gate, QTimer* timer);
    int Interval() const override;
    void SetInterval(int milliseconds) override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override;

private:
    void Apply();

    QPointer<QTimer> timer_;
    bool enabled_ = false;
};

// Qt's own file dialog (not the desktop's), so it looks and filters the same everywhere.
class QtFileOpenDialog : public FileOpenDialog {
public:
    explicit QtFileOpenDialog(QWidget* parent) : parent_(parent) {}
    void SetDialogTitle(const std::string& title) override { title_ = title; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    void ShowOpen() override;
    std::string FileName() const override { return fileName_; }

private:
    QPointer<QWidget> parent_;
    std::string title_, filter_, fileName_;
};

}  // namespace ostrevane
