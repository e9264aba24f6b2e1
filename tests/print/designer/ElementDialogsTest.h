#pragma once
// Helpers the element dialog tests share: the captions of a dialog (labels,
// group titles, buttons) and the items of a list, as the template-function
// dialog tests read them, and the designer of the element tests.

#include <QStringList>

class FakeDesignerContext;
class QComboBox;
class QWidget;

namespace TemplateFunctionDialogsTest {
QStringList texts(QWidget* w);
QStringList items(QComboBox* c);
} // namespace TemplateFunctionDialogsTest

namespace ElementDialogsTest {
// Region 12 to 198 mm (portrait), root font "Courier New" 10, a master
// field "Sum" ("Сума").
void PrepareDesigner(FakeDesignerContext& designer);
} // namespace ElementDialogsTest
