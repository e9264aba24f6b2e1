/*
 * Shows a caller's data set in a modal TChForm, either for reading or for picking one row or
 * several. A static initializer registers the three functions through SetCommonNomFallback at
 * load. Each builds its form on the stack over the active window, and the two choosers write the
 * caller's variable only after an accepted form over a non-empty data set.
 */
#include "CommonNomChoiceU.h"

#include "ChFormU.h"
#include "DataSet.h"
#include "DataSetField.h"
#include "ExportFuncU.h"

#include <QApplication>
#include <QPushButton>

namespace Internal::CommonNomChoiceUImpl {

const QString IdField = QStringLiteral("ID");

void prepare(TChForm& form, const QString& caption, DataSet* dataSet)
{
  if (!caption.isEmpty())
    form.setWindowTitle(caption);
  form.SetDataSet(dataSet);
}

// The comma expression makes the registration a side effect of initializing a namespace-scope
// bool; the value itself carries nothing.
bool installed = (SetCommonNomFallback({&CommonNomShowInChForm, &CommonNomOneChoiceInChForm,
                                        &CommonNomMultiChoiceInChForm}),
                  true);

} // namespace Internal::CommonNomChoiceUImpl

void CommonNomShowInChForm(const QString& caption, DataSet* dataSet)
{
  TChForm form(QApplication::activeWindow());
  Internal::CommonNomChoiceUImpl::prepare(form, caption, dataSet);
  form.QorDBGrid1->SetReadOnly(true);
  form.btnChoice->hide();
  form.btnCancel->setText(QStringLiteral("Изход"));
  form.exec();
}

bool CommonNomOneChoiceInChForm(int& id, const QString& caption, DataSet* dataSet)
{
  using Internal::CommonNomChoiceUImpl::IdField;
  TChForm form(QApplication::activeWindow());
  Internal::CommonNomChoiceUImpl::prepare(form, caption, dataSet);
  // Taken before the search below moves the cursor; taken later, a cancel would go back to the row
  // found, not to the caller's.
  const Bookmark start = dataSet->bookmark();
  // A data set without a key field (a report's result) is chosen by row position.
  const bool keyed = dataSet->findField(IdField) != nullptr;
  // Without a key, id is a 1-based record number: with 5 rows, 1 to 5 move the cursor, while 0 or
  // 6 leave it where it was.
  if (keyed)
    dataSet->locate(IdField, id);
  else if (id > 0 && id <= dataSet->recordCount())
    dataSet->setRecNo(id);
  if (form.exec() != QDialog::Accepted || dataSet->isEmpty()) {
    dataSet->gotoBookmark(start);
    return false;
  }
  id = keyed ? dataSet->fieldByName(IdField)->asInteger() : dataSet->recNo();
  return true;
}

bool CommonNomMultiChoiceInChForm(QList<int>* ids, const QString& caption, DataSet* dataSet)
{
  TChForm form(QApplication::activeWindow());
  Internal::CommonNomChoiceUImpl::prepare(form, caption, dataSet);
  form.SetMultiChoice(true);
  const Bookmark start = dataSet->bookmark();
  if (form.exec() != QDialog::Accepted || dataSet->isEmpty()) {
    dataSet->gotoBookmark(start);
    return false;
  }
  // The old contents of ids are replaced; without an ID field the list holds row positions.
  const QString& key = Internal::CommonNomChoiceUImpl::IdField;
  *ids = dataSet->findField(key) ? form.ChosenValues(key) : form.ChosenPositions();
  return true;
}
