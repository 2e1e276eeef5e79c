#pragma once

#include <QComboBox>

namespace ostrevane {

// The drop-down list of a form. Screen readers hear it by the name its label gives it and its
// chosen row as its value: Qt's own accessible combo box on Linux gives the chosen row as its
// name too, and the label only through a relation.
class FormComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};

// Makes FormComboBox's accessible interface the one described above; once per program.
void InstallFormComboBoxAccessibility();

}  // namespace ostrevane
