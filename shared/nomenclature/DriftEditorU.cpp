/*
 * Lets the operator edit one text field of a data set, with its RTF companion, in a dockable pane.
 * The binding is kept by the editor's frame, and the getters here read it from there. Pending text
 * is saved when the window loses activation and before docking, during which the data set is
 * detached.
 */
#include "DriftEditorU.h"

#include "GlobalObjectsAddInU.h"
#include "GlobalVariablesU.h"
#include "NomDialogLook.h"
#include "QorEditor.h"
#include "QorXmlNode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTextEdit>
#include <QVBoxLayout>

TDriftEditor::TDriftEditor(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("DriftEditor"));
  ApplyDriftPaneLook(this, 609, 320);
  Panel1 = AddDriftPanel1(this);
  QorEditor = new TQorEditor(Panel1);
  QorEditor->setObjectName(QStringLiteral("QorEditor"));
  QorEditor->SetReadOnly(false);
  QorEditor->SetWordWrap(true);
  Panel1->layout()->addWidget(QorEditor);
  DefaultVisualSettings();
}

DataSet* TDriftEditor::GetDataSet() const
{
  return QorEditor->Frame()->GetDataSet();
}
void TDriftEditor::SetDataSet(DataSet* dataSet)
{
  // The editor takes all three parts of the binding at once, so each setter passes the other two
  // back as they are.
  QorEditor->SetDataSet(dataSet, GetDataField(), GetDataFieldRTF());
}
QString TDriftEditor::GetDataField() const
{
  return QorEditor->Frame()->DataField();
}
void TDriftEditor::SetDataField(const QString& field)
{
  QorEditor->SetDataSet(GetDataSet(), field, GetDataFieldRTF());
}
QString TDriftEditor::GetDataFieldRTF() const
{
  return QorEditor->Frame()->DataFieldRTF();
}
void TDriftEditor::SetDataFieldRTF(const QString& field)
{
  QorEditor->SetDataSet(GetDataSet(), GetDataField(), field);
}

void TDriftEditor::DefaultVisualSettings()
{
  // Without a default font the editor keeps its own.
  if (DefaultFont)
    QorEditor->SetUFont(*DefaultFont);
  QorEditor->SetUColor(QGuiApplication::palette().color(QPalette::Base));
}

void TDriftEditor::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  QTextEdit* rich = QorEditor->RichEdit();
  // The present font and colours go in as starting values for ReadFontColorSet to change.
  TAddInFont f{QorEditor->uFont(), rich->palette().color(QPalette::Text), 1};
  QColor color = QorEditor->uColor();
  ReadFontColorSet(*node, f, color);
  QorEditor->SetUFont(f.font);
  QPalette p = rich->palette();
  p.setColor(QPalette::Text, f.color);
  rich->setPalette(p);
  QorEditor->SetUColor(color);
}

void TDriftEditor::PrepareVisualSettings(QorXmlNode* node) const
{
  if (node)
    WriteFontColorSet(*node, {QorEditor->uFont(), QorEditor->RichEdit()->palette().color(QPalette::Text), 1},
                      QorEditor->uColor());
}

void TDriftEditor::FormDeactivate()
{
  QorEditor->Frame()->SaveChangesToDB();
}

void TDriftEditor::FormStartDock()
{
  // Saved before detaching, since afterwards there is no data set to write to.
  QorEditor->Frame()->SaveChangesToDB();
  remembered_ = GetDataSet();
  SetDataSet(nullptr);
}

void TDriftEditor::FormEndDock()
{
  // Must follow a FormStartDock: remembered_ is cleared after use, so a second call would bind a
  // null data set.
  SetDataSet(remembered_);
  remembered_ = nullptr;
}

void TDriftEditor::changeEvent(QEvent* event)
{
  // Qt sends this event both when the window gains and when it loses activation; only the loss
  // saves.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow())
    FormDeactivate();
  QWidget::changeEvent(event);
}
