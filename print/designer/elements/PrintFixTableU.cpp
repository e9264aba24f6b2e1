/*
 * Wraps the table editor frame in a dialog that adds a name, a codes menu and a translated view.
 * The data lives in the frame's Editor.Data; saving, translating and closing all have to deal with
 * a row still being edited there. Closing runs through done(), which asks about changes and builds
 * ElementXML by SaveToXML before the dialog is accepted.
 */
#include "PrintFixTableU.h"

#include "DescriptionCodes.h"
#include "DesignerChoosers.h"
#include "DesignerContext.h"
#include "ElementTexts.h"
#include "ExportFuncWrappers.h"
#include "FrFixTableU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorTranslatePanel.h"
#include "QorXmlNode.h"
#include "TemplateDialogParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TPrintFixTable::TPrintFixTable(TDesignerContext& designer, bool editing)
    : TElementDialog(designer, QStringLiteral("PrintFixTable"),
                     editing ? QStringLiteral("Редакция на Фиксирана таблица")
                             : QStringLiteral("Добавяне на фиксирана таблица"))
{
  setSizeGripEnabled(true);
  editObjectName = TemplateDialogParts::NewEdit(this, "editObjectName");
  editObjectName->setText(FixTableDefaultName());
  // The function reads Frame, which is created further down, so it must not be called before the
  // constructor has got that far.
  QorTranslatePanel1 = NewTranslatePanel(this, [this] {
    if (clickShown_) {
      // The click showed the translated table: nothing further.
      clickShown_ = false;
      return QString();
    }
    return TranslatedCellText();
  });
  QorTranslatePanel1->setObjectName(QStringLiteral("QorTranslatePanel1"));
  QPalette maroon = QorTranslatePanel1->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  QorTranslatePanel1->setPalette(maroon);
  connect(QorTranslatePanel1, &TQorTranslatePanel::clicked, this, [this] {
    // Set before the table is shown, so the next request for the panel's text is answered with
    // nothing even if showing fails. That request clears it again.
    clickShown_ = true;
    try {
      ShowTranslatedTable();
    } catch (const std::exception& e) {
      // A row that cannot be posted stays being edited.
      ShowExceptionMsg(e);
    }
  });

  Frame = new TFrFixTable(this);
  Frame->setObjectName(QStringLiteral("FrFixTable"));
  // Needs the frame's grid, so it follows the creation of Frame.
  PopupMenu = BuildElementTextMenu(designer, Frame->Grid, TElementMenuOptions{true, false});

  auto* top = new QFormLayout;
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(editObjectName, 1);
  nameRow->addWidget(QorTranslatePanel1);
  top->addRow(QStringLiteral("Име"), nameRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame, 1);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel, false));
  if (editing)
    btnAdd->setText(QStringLiteral("Промени"));
  resize(640, 420);
  TemplateDialogParts::KeepFormState(this);
}

void TPrintFixTable::LoadFromXML(const QString& text)
{
  // Loaded before the name, so a text that raises here leaves the name as it was.
  Frame->LoadByXMLFixTable(text);
  editObjectName->setText(FixTableElementName(text));
}

QString TPrintFixTable::SaveToXML()
{
  // Ends the editing of the current row, so that its values are in the XML. This can raise; done()
  // catches it and keeps the window open.
  if (Frame->Editor.IsOpen())
    Frame->Editor.Data.checkBrowseMode();
  ElementXML = FixTableElementText(Frame->PrepareXMLFixTable(), editObjectName->text());
  return ElementXML;
}

void TPrintFixTable::InsertIntoCell(const QString& text)
{
  InsertTextAtCaret(Frame->Grid, text);
}

QString TPrintFixTable::TranslatedCellText()
{
  DataSet& data = Frame->Editor.Data;
  Field* field = Frame->Grid->SelectedField();
  if (!data.active() || !field)
    return QString();
  return TranslateDescriptionCodes(Designer(), field->asString());
}

void TPrintFixTable::ShowTranslatedTable()
{
  DataSet& data = Frame->Editor.Data;
  if (!data.active())
    return;
  // A row still being edited is settled first, so the copy below shows it as typed.
  data.checkBrowseMode();
  // The translation is written into a copy, because the table itself must keep its codes.
  MemDataSet copy;
  copy.loadFromDataSet(data, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
  for (copy.first(); !copy.eof(); copy.next()) {
    copy.edit();
    for (int i = 0; i < copy.fieldCount(); ++i) {
      Field* field = copy.field(i);
      // Numbers and dates hold no codes, and a read-only field would not take the new text.
      if (isStringType(field->dataType()) && !field->readOnly)
        field->setAsString(TranslateDescriptionCodes(Designer(), field->asString()));
    }
    copy.post();
  }
  copy.first();
  // The copy ends with this method, so the viewer has to be done with it on return, which
  // ShowModal=True provides for.
  ShowCommonNom(QStringLiteral("ReadOnly=True\nShowModal=True\nNoStoreForm=True"), QStringLiteral("Превод"), 0, &copy);
}

void TPrintFixTable::showEvent(QShowEvent* event)
{
  TElementDialog::showEvent(event);
  // Only the first showing clears the modified mark: filling the table beforehand is no change by
  // the user, while edits made before a later showing still count.
  if (!shown_) {
    shown_ = true;
    Frame->SetModify(false);
  }
}

void TPrintFixTable::done(int result)
{
  if (result != QDialog::Accepted) {
    DataSet& data = Frame->Editor.Data;
    // A row in editing counts as a change of its own, whether or not the frame reports itself
    // modified.
    const bool editing = data.active() && data.state() != DataSetState::Browse;
    if (Frame->Modified() || editing) {
      switch (MessageDlgQor(QStringLiteral("Желаете ли да запишете направените промени?"), mtConfirmation,
                            TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0)) {
      case mrYes:
        result = QDialog::Accepted;
        break;
      // Drops the open row and closes with the original result, so nothing is saved.
      case mrNo:
        if (editing)
          data.cancel();
        break;
      // Returning without the inherited done() is what keeps the window open.
      default:
        return;
      }
    }
  }
  // Reached both by the confirming button and by Yes above, so the two save in the same way.
  if (result == QDialog::Accepted) {
    try {
      SaveToXML();
    } catch (const std::exception& e) {
      // A row that cannot be posted keeps the window open with its values.
      ShowExceptionMsg(e);
      return;
    }
  }
  TElementDialog::done(result);
}
