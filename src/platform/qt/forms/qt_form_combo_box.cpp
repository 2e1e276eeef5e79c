/*
 * Gives the forms' drop-down lists an accessible interface that reports the chosen row as its
 * value and leaves the name to Qt's widget rules. Once the installer has registered the factory,
 * Qt calls it when an object's interface is first asked for. The interface keeps no state: each
 * answer is read from the live combo box.
 */
#include "platform/qt/forms/qt_form_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace ostrevane {
namespace {

class AccessibleFormComboBox : public QAccessibleWidget {
public:
    explicit AccessibleFormComboBox(FormComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    // Its name as any widget's: the accessible name, else the caption of the label that names
    // it (its buddy), else the frame's.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // The dropped-down list is its one child, as in Qt's own.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The list answers to index 0, matching child(); a null or foreign interface gives -1.
        return child && child->object() == Combo()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        // Both actions toggle: the list's current visibility decides, so a second press closes it.
        if (Combo()->view()->isVisible()) {
            Combo()->hidePopup();
        } else {
            Combo()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* FormComboBoxFactory(const QString&, QObject* object) {
    // FormComboBox has no Q_OBJECT, so its meta-object class name is QComboBox's; only the cast
    // tells them apart. Null lets Qt try its other factories.
    auto* combo = dynamic_cast<FormComboBox*>(object);
    return combo ? new AccessibleFormComboBox(combo) : nullptr;
}

}  // namespace

void InstallFormComboBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&FormComboBoxFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace ostrevane
