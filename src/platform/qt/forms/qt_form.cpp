#include "platform/qt/forms/qt_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/forms/qt_controls.h"
#include "platform/qt/forms/qt_form_combo_box.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_wayland_activation.h"
#include "platform/qt/forms/qt_x11_window_state.h"

namespace ostrevane {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kShieldProperty = "ostrevaneShieldsClicks";

QColor FromRgb(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// System colour 3, the inactive title bar: the palette's inactive highlight, grey where the
// style gives none.
QColor SystemColor(int index, const QPalette& palette) {
    if (index == 3) {
        const QColor color = palette.color(QPalette::Inactive, QPalette::Highlight);
        return color.isValid() ? color : QColor(128, 128, 128);
    }
    return palette.color(QPalette::Window);
}

Qt::WindowFlags FlagsFor(const FormSpec& design) {
    if (!design.titleBar) return Qt::SplashScreen | Qt::FramelessWindowHint;
    // A tool window keeps the form out of task bars and window switchers. A form that is listed
    // is an ordinary window: a dialog would be made transient for the program's hidden leader
    // window, which window managers leave out of the task bar too.
    const Qt::WindowFlags type = design.showInTaskbar ? Qt::Window : Qt::Tool;
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

QFont ToQFont(const FontSpec& face) {
    QFont font(Q(face.name));
    font.setPointSizeF(face.size);
    font.setBold(face.bold);
    return font;
}

// A straight line drawn in the coordinates of the widget it covers. A wide line is the band
// that runs from the line's points down (or, for a steep line, to the right) by its width, as
// the forms' own run time draws it: a pen centred on the line would cover rows above it too.
class LineWidget : public QWidget {
public:
    LineWidget(QWidget* parent, QLine line, QColor color, int width)
        : QWidget(parent), band_(Band(line, width)), color_(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawPolygon(band_);
    }

private:
    static QPolygon Band(QLine line, int width) {
        const bool steep = std::abs(line.dy()) > std::abs(line.dx());
        const QPoint across = steep ? QPoint(width, 0) : QPoint(0, width);
        return QPolygon({line.p1(), line.p2(), line.p2() + across, line.p1() + across});
    }

    QPolygon band_;
    QColor color_;
};

// The title bar a form draws itself where the display server leaves title bars to the program:
// the caption and a close box, which is all a form asks for. The close box asks the form, as the
// window system's would; dragging the bar moves the window.
class DrawnTitleBar : public QWidget {
public:
    DrawnTitleBar(QWidget& window, int width) : QWidget(&window) {
        setObjectName(QStringLiteral("titleBar"));
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, shade.color(QPalette::Window).darker(115));
        setPalette(shade);
        auto* caption = new QLabel(window.windowTitle(), this);
        caption->setObjectName(QStringLiteral("titleBarCaption"));
        caption->setTextFormat(Qt::PlainText);
        QFont bold = QGuiApplication::font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("titleBarClose"));
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        close->setToolTip(QStringLiteral("Close"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 2, 2, 2);
        layout->addWidget(caption, 1);
        layout->addWidget(close);
        connect(&window, &QWidget::windowTitleChanged, caption, &QLabel::setText);
        connect(close, &QToolButton::clicked, &window, &QWidget::close);
        setGeometry(0, 0, width, std::max(24, sizeHint().height()));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QWindow* native = window()->windowHandle();
        if (event->button() == Qt::LeftButton && native != nullptr) native->startSystemMove();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

FormWindow::FormWindow(EventGate gate, Form& form, bool keyPreview)
    : gate_(std::move(gate)), form_(form), keyPreview_(keyPreview) {}

void FormWindow::ShieldClicks(QWidget* control) {
    control->setProperty(kShieldProperty, true);
    control->installEventFilter(this);
}

void FormWindow::reject() {
    // Esc presses the cancel button where the form has one; otherwise it does nothing.
    if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The program itself never closes a form's window (unloading hides and deletes it), so a
    // close event is the user's close box; the owner unloads the form, or keeps it.
    event->ignore();
    gate_.Raise(form_.CloseRequested);
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
    pressedOnSurface_ = event->button() == Qt::LeftButton;
    QDialog::mousePressEvent(event);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressedOnSurface_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressedOnSurface_ = false;
    if (click) gate_.Raise(form_.Click);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (watched->property(kShieldProperty).toBool()) {
                pressedOnSurface_ = false;
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (keyPreview_) RaiseKeyPress(static_cast<QKeyEvent*>(event));
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    RaiseKeyPress(event);
    const bool enter =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (enter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        PressEnter();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter presses the focused button; with the focus elsewhere, the form's default button. Qt's
// own rule would make the first button of a form without a default button its default.
void FormWindow::PressEnter() {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused ? focused : defaultButton_.data();
    if (target && target->isEnabled() && target->isVisible()) target->click();
}

// Only keys that produce a character count: not Shift, the arrows or function keys.
bool FormWindow::RaiseKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        return false;
    }
    const int keyAscii = text.at(0).unicode();
    return gate_.Raise(form_.KeyPress, keyAscii);
}

QtForm::QtForm(QtFormsRuntime& runtime, const FormSpec& design)
    : runtime_(runtime), design_(design), loaded_(std::make_shared<bool>(true)) {
    window_ = new FormWindow(EventGate(runtime_, loaded_), *this, design.keyPreview);
    drawsTitleBar_ = design.titleBar && runtime_.FormsDrawTitleBars();
    window_->setWindowFlags(WindowFlags(true));
    window_->setWindowTitle(Q(design.caption));
    window_->setObjectName(Q(design.name));
    window_->setFont(ToQFont(design.font));
    const int width = runtime_.ToPixels(static_cast<float>(design.clientWidth));
    const int height = runtime_.ToPixels(static_cast<float>(design.clientHeight));
    int top = 0;
    if (drawsTitleBar_) {
        // The controls stand on a surface below the bar, at the places the design gives them.
        top = (new DrawnTitleBar(*window_, width))->height();
        surface_ = new QWidget(window_);
        surface_->setGeometry(0, top, width, height);
    }
    window_->setFixedSize(width, height + top);
    if (design.programIcon) window_->setWindowIcon(runtime_.ProgramIcon());
    if (design.systemBackColor) {
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, SystemColor(*design.systemBackColor, palette));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
    }
}

QtForm::~QtForm() {
    *loaded_ = false;
    for (auto& timer : timers_) timer->SetEnabled(false);
    if (window_) {
        window_->hide();  // also ends a modal loop running on it
        window_->deleteLater();
    }
    runtime_.ReleaseMemoryWhenNoFormIsShown();
}

Qt::WindowFlags QtForm::WindowFlags(bool owned) const {
    Qt::WindowFlags flags = FlagsFor(design_);
    // A form shown modally while none of the program's windows is active is never a tool window.
    if (!owned && (flags & Qt::WindowType_Mask).toInt() == Qt::Tool) {
        flags = (flags & ~Qt::WindowFlags(Qt::WindowType_Mask)) | Qt::Window;
    }
    // Qt drops the frameless hint from a window that asks for a title or a close box.
    if (drawsTitleBar_) flags = (flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint;
    return flags;
}

QWidget* QtForm::Surface() const { return surface_ ? surface_.data() : window_.data(); }

QWidget* QtForm::ParentFor(Frame* frame) const {
    if (auto* qtFrame = dynamic_cast<QtFrame*>(frame)) return qtFrame->Widget();
    return Surface();
}

void QtForm::Place(QWidget* widget, const TwipsRect& rect, Frame*, const std::string& name) {
    widget->setGeometry(runtime_.ToPixels(static_cast<float>(rect.left)),
                        runtime_.ToPixels(static_cast<float>(rect.top)),
                        runtime_.ToPixels(static_cast<float>(rect.width)),
                        runtime_.ToPixels(static_cast<float>(rect.height)));
    widget->setObjectName(Q(name));
    // A control with no face of its own takes the form's, not the desktop's: some widget
    // classes would otherwise keep a font the desktop gives their class.
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(window_->font());
    widgets_[name] = widget;
    if (design_.keyPreview) widget->installEventFilter(window_);
}

void QtForm::SetTabIndex(QWidget* widget, int tabIndex) {
    if (tabIndex >= 0) {
        tabOrder_.emplace(tabIndex, widget);
    } else {
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

Label& QtForm::AddLabel(const LabelSpec& design, Frame* frame) {
    auto* label = new QLabel(Q(design.caption), ParentFor(frame));
    label->setFont(ToQFont(design.font));
    Qt::Alignment alignment = Qt::AlignTop;
    switch (design.alignment) {
        case TextAlignment::Left:
            alignment |= Qt::AlignLeft;
            break;
        case TextAlignment::Right:
            alignment |= Qt::AlignRight;
            break;
        case TextAlignment::Center:
            alignment |= Qt::AlignHCenter;
            break;
    }
    label->setAlignment(alignment);
    label->setWordWrap(design.wordWrap);
    label->setTextFormat(Qt::PlainText);
    if (design.foreColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, FromRgb(*design.foreColor));
        label->setPalette(palette);
    }
    Place(label, design.rect, frame, design.name);
    window_->ShieldClicks(label);
    if (!design.labelFor.empty()) namingLabels_.emplace_back(label, design.labelFor);
    labels_.push_back(std::make_unique<QtLabel>(runtime_, label, design));
    return *labels_.back();
}

CommandButton& QtForm::AddButton(const ButtonSpec& design, Frame* frame) {
    auto* button = new QPushButton(Q(design.caption), ParentFor(frame));
    // Enter is handled by the form (FormWindow::PressEnter); Qt's auto-default buttons would
    // pick a default button for a form that declares none.
    button->setAutoDefault(false);
    button->setDefault(design.isDefault);
    if (design.isDefault) window_->SetDefaultButton(button);
    if (design.isCancel) window_->SetCancelButton(button);
    if (!design.toolTip.empty()) button->setToolTip(Q(design.toolTip));
    Place(button, design.rect, frame, design.name);
    SetTabIndex(button, design.tabIndex);
    buttons_.push_back(std::make_unique<QtButton>(EventGate(runtime_, loaded_), button));
    return *buttons_.back();
}

TextBox& QtForm::AddTextBox(const TextBoxSpec& design, Frame* frame) {
    auto* edit = new QLineEdit(ParentFor(frame));
    Place(edit, design.rect, frame, design.name);
    SetTabIndex(edit, design.tabIndex);
    textBoxes_.push_back(std::make_unique<QtTextBox>(EventGate(runtime_, loaded_), edit));
    return *textBoxes_.back();
}

ListBox& QtForm::AddListBox(const ListBoxSpec& design, Frame* frame) {
    auto* list = new QListWidget(ParentFor(frame));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    // Every row is one line of text: the view need not measure each of thousands of rows.
    list->setUniformItemSizes(true);
    list->setAccessibleName(Q(design.accessibleName));
    Place(list, design.rect, frame, design.name);
    SetTabIndex(list, design.tabIndex);
    listBoxes_.push_back(std::make_unique<QtListBox>(EventGate(runtime_, loaded_), list));
    return *listBoxes_.back();
}

ComboBox& QtForm::AddComboBox(const ComboBoxSpec& design, Frame* frame) {
    InstallFormComboBoxAccessibility();
    auto* combo = new FormComboBox(ParentFor(frame));
    combo->setEditable(false);
    for (const std::string& item : design.items) combo->addItem(Q(item));
    combo->setCurrentIndex(-1);
    Place(combo, design.rect, frame, design.name);
    SetTabIndex(combo, design.tabIndex);
    comboBoxes_.push_back(std::make_unique<QtComboBox>(combo));
    return *comboBoxes_.back();
}

Frame& QtForm::AddFrame(const FrameSpec& design) {
    auto* box = new QGroupBox(Q(design.caption), Surface());
    Place(box, design.rect, nullptr, design.name);
    box->setFocusPolicy(Qt::NoFocus);
    frames_.push_back(std::make_unique<QtFrame>(box));
    return *frames_.back();
}

void QtForm::AddImage(const ImageSpec& design) {
    auto* image = new QLabel(Surface());
    const QIcon& icon = runtime_.ProgramIcon();
    if (design.stretch) {
        QSize largest(32, 32);
        for (const QSize& size : icon.availableSizes()) largest = largest.expandedTo(size);
        image->setPixmap(icon.pixmap(largest));
        image->setScaledContents(true);
        Place(image, design.rect, nullptr, design.name);
    } else {
        // A picture box that sizes itself to its picture.
        Place(image, design.rect, nullptr, design.name);
        image->setPixmap(icon.pixmap(QSize(32, 32)));
        image->resize(32, 32);
    }
    image->setAccessibleName(Q(design.accessibleName));
    window_->ShieldClicks(image);
}

void QtForm::AddLine(const LineSpec& design) {
    const int x1 = runtime_.ToPixels(static_cast<float>(design.x1));
    const int y1 = runtime_.ToPixels(static_cast<float>(design.y1));
    const int x2 = runtime_.ToPixels(static_cast<float>(design.x2));
    const int y2 = runtime_.ToPixels(static_cast<float>(design.y2));
    const int pad = design.widthPixels;
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2), std::max(y1, y2)))
                          .adjusted(-pad, -pad, pad, pad);
    const QPoint origin = box.topLeft();
    auto* line = new LineWidget(Surface(), QLine(QPoint(x1, y1) - origin, QPoint(x2, y2) - origin),
                                FromRgb(design.color), design.widthPixels);
    line->setGeometry(box);
    line->setObjectName(Q(design.name));
    window_->ShieldClicks(line);
}

Timer& QtForm::AddTimer(const std::string& name) {
    auto* timer = new QTimer(window_);
    timer->setObjectName(Q(name));
    timers_.push_back(std::make_unique<QtTimer>(EventGate(runtime_, loaded_), timer));
    return *timers_.back();
}

FileOpenDialog& QtForm::AddFileOpenDialog(const std::string&) {
    dialogs_.push_back(std::make_unique<QtFileOpenDialog>(window_));
    return *dialogs_.back();
}

void QtForm::SetCaption(const std::string& caption) {
    if (window_) window_->setWindowTitle(Q(caption));
}

std::string QtForm::Caption() const {
    return window_ ? window_->windowTitle().toStdString() : std::string();
}

void QtForm::SetFocusTo(const std::string& controlName) { focusControl_ = controlName; }

void QtForm::PrepareToShow() {
    if (prepared_ || !window_) return;
    prepared_ = true;
    NameControlsByTheirLabels();
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : tabOrder_) {
        if (!widget) continue;
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    const QSize size = window_->size();
    if (design_.position) {
        window_->setGeometry(runtime_.ToPixels(static_cast<float>(design_.position->first)),
                             runtime_.ToPixels(static_cast<float>(design_.position->second)),
                             size.width(), size.height());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window_->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// A label's buddy is named by the label's caption for screen readers, which also hear what the
// label labels; a caption without "&" gets no access key from it. A drop-down list's rows, which
// take the focus while dropped down, are called as the box is.
void QtForm::NameControlsByTheirLabels() {
    for (const auto& [label, controlName] : namingLabels_) {
        const auto it = widgets_.find(controlName);
        if (!label || it == widgets_.end() || !it->second) continue;
        label->setBuddy(it->second);
        if (auto* combo = qobject_cast<QComboBox*>(it->second)) {
            combo->view()->setAccessibleName(label->text());
        }
    }
}

void QtForm::Show() {
    if (!window_) return;
    PrepareToShow();
    if (window_->isVisible()) {
        BringToFront();
        return;
    }
    window_->show();
    window_->activateWindow();
    UseHandedOverActivation(window_);
    {
        auto it = widgets_.find(focusControl_);
        if (it != widgets_.end() && it->second) it->second->setFocus();
    }
}

// A form already shown that the user asks for again comes to the front with the keyboard,
// minimized or behind another window.
void QtForm::BringToFront() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // A Wayland client can neither raise nor un-minimize its window, and it learns nothing of
        // a minimize the compositor did; compositors give the focus to a window that is new. So a
        // window that does not have the focus is shown anew, with what it holds, and activated
        // with the token a later start handed over, which compositors that hold back the focus
        // of new windows honour (those that refuse mark the window as wanting attention).
        if (window_->isActiveWindow()) return;
        window_->hide();
        window_->show();
        window_->activateWindow();
        UseHandedOverActivation(window_);
        return;
    }
    // X11: mapping a minimized window again is how a client un-minimizes it.
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
}

void QtForm::ShowModal() {
    if (!window_) return;
    PrepareToShow();
    auto it = widgets_.find(focusControl_);
    if (it != widgets_.end() && it->second) it->second->setFocus();
    // A modal form belongs to the program's active window, if one is: it stays above it and the
    // focus goes back to it when the form closes.
    // Only the window system is told: the form's window stays Qt's own top-level widget.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (owner == window_ || (owner && !owner->isVisible())) owner = nullptr;
    // With no owner the form is an ordinary window: on X11 Qt makes a tool window that has no
    // owner transient for its hidden leader window, which window managers reject as invalid.
    // It is kept out of the task bar as the form asks.
    const Qt::WindowFlags flags = WindowFlags(owner != nullptr);
    if (window_->windowFlags() != flags) window_->setWindowFlags(flags);
    window_->setWindowModality(Qt::ApplicationModal);
    window_->winId();  // makes the native window, so that it can be given its owner
    if (QWindow* native = window_->windowHandle()) {
        native->setTransientParent(owner ? owner->windowHandle() : nullptr);
        if (!owner && !design_.showInTaskbar && design_.titleBar) KeepOutOfTaskbar(*native);
    }
    // The form may be unloaded while the loop runs; nothing of it is touched afterwards.
    QPointer<FormWindow> window = window_;
    window->exec();
    if (owner && owner->isVisible()) owner->activateWindow();
}

void QtForm::Hide() {
    if (window_) window_->hide();
}

bool QtForm::Visible() const { return window_ && window_->isVisible(); }

}  // namespace ostrevane
