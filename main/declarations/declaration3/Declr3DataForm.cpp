/*
 * Sets up the shared current-data form for Declaration 3 and adds its own checks and colours. The
 * delegate colours the EGN cells and refuses months out of range, while a hook before posting
 * questions an invalid EGN. Duplicates are found by one query whose result is kept in a set, so
 * painting reads memory and not the database. That set is loaded when the form is made and again
 * after each post, delete and open of the table.
 */
#include "Declr3DataForm.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "Declr3Batches.h"
#include "Declr3Record.h"
#include "GlobalUMessages.h"
#include "IdentValidators.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QMetaProperty>
#include <QPainter>
#include <QSqlQuery>

namespace Internal::Declr3DataFormImpl {

// The EGN column drawn in the colours of duplicate and invalid identifiers,
// then as the grid draws it.
class EgnDelegate : public Legacy::TQorDBGridDelegate {
public:
  EgnDelegate(TDeclrKindData* form) : Legacy::TQorDBGridDelegate(form->QorDBGrid1), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The current cell is left out, so it keeps the grid's own look.
    if (index.column() == form_->columnOf(QStringLiteral("EGN")) && index != form_->QorDBGrid1->currentIndex()) {
      const QColor c = Declr3EgnColorOfRow(*form_, index.row());
      if (c.isValid()) {
        // Filled before the base class paints; the other way round the fill would cover the text.
        painter->fillRect(option.rect, c);
      }
    }
    Legacy::TQorDBGridDelegate::paint(painter, option, index);
  }

  // The month column takes 1 to 12 only: a number outside is refused with
  // the range message and nothing is written.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (index.column() == form_->columnOf(QStringLiteral("Mesec"))) {
      // Qt marks the property that holds an editor's value as its user property, so the text can
      // be read without knowing the widget's class.
      const QByteArray property = editor->metaObject()->userProperty().name();
      const QString text = editor->property(property.constData()).toString().trimmed();
      bool number = false;
      const qlonglong month = text.toLongLong(&number);
      // Only a whole number out of range is refused: "13" ends here and the model keeps its old
      // value. Empty or non-numeric text goes on to the base class.
      if (number && (month < kMonthMin || month > kMonthMax)) {
        MessageDlgQor(DeclrRangeMessage(QStringLiteral("Месец"), text, kMonthMin, kMonthMax), mtError, mbOK, 0, mrOk);
        return;
      }
    }
    Legacy::TQorDBGridDelegate::setModelData(editor, model, index);
  }

private:
  static constexpr int kMonthMin = 1;
  static constexpr int kMonthMax = 12;
  TDeclrKindData* form_;
};

// One set for the whole program, not one per form. It is empty until MakeDeclr3Data first loads
// it.
QSet<QString>& duplicates()
{
  static QSet<QString> egns;
  return egns;
}

// An empty EGN does not count as invalid. A null flag converts to 0 and is therefore checked like
// an EGN, while flag 2 (ЛНЧ) skips the check.
bool invalidEgn(const QVariant& egn, const QVariant& flag)
{
  const QString text = egn.toString().trimmed();
  return !text.isEmpty() && flag.toInt() == 0 && !IsValidEGN(text);
}

} // namespace Internal::Declr3DataFormImpl

QColor Declr3EgnCellColor(bool duplicate, bool invalid)
{
  // The double case has to come first, since either single test below would also catch it.
  if (duplicate && invalid) {
    return QColor(255, 128, 255);
  }
  if (duplicate) {
    return QColor(255, 200, 200);
  }
  if (invalid) {
    return QColor(255, 100, 100);
  }
  return QColor();
}

QSet<QString> Declr3DuplicateEgns()
{
  // Rows are grouped by EGN without the month, so one person with current rows for two months
  // counts as a duplicate. The comparison with '' drops null identifiers too, as it is not true
  // for null.
  QSqlQuery q = ExecSql(CompanyDatabase(), QStringLiteral("select \"EGN\", count(\"EGN\") as \"CountEGN\", \"Status\" "
                                                          "from \"Declr3\" where \"Status\" = 0 and \"EGN\" <> '' "
                                                          "group by \"EGN\", \"Status\" having count(\"EGN\") > 1"));
  QSet<QString> egns;
  while (q.next()) {
    egns.insert(q.value(0).toString());
  }
  return egns;
}

QColor Declr3EgnColorOfRow(TDeclrKindData& form, int row)
{
  using namespace Internal::Declr3DataFormImpl;
  const QVariant egn = form.table.valueAt(row, form.table.fieldByName(QStringLiteral("EGN")));
  const QVariant flag = form.table.valueAt(row, form.table.fieldByName(QStringLiteral("FlagEGNxLNCH")));
  // The set holds the values as the query returned them, so the text is compared untrimmed.
  const bool duplicate = !egn.isNull() && duplicates().contains(egn.toString());
  return Declr3EgnCellColor(duplicate, invalidEgn(egn, flag));
}

DeclrKindDataConfig Declr3DataConfig()
{
  DeclrKindDataConfig c;
  c.kind = &Declr3::Record().batch;
  c.objectName = QStringLiteral("Declr3Data");
  c.caption = QStringLiteral("Текущи данни по Декларация 3");
  c.listDefs = Declr3::Record().codeLists;
  c.columns = Declr3::Record().columns;
  c.lookups = Declr3::Record().lookups;
  // The position in this list is the number given to printBox: 0 is the protocol.
  c.printBoxes = {QStringLiteral("Печат на протокол")};
  // The same number is passed to CallShowVaziruvFor in the sent-data form.
  c.reportsKind = 2;
  c.editorName = QStringLiteral("Declr3Edit");
  c.editorCaption = QStringLiteral("Декларация 3");
  // The closing 1 and 12 limit the month in the editor. The grid's delegate has its own kMonthMin
  // and kMonthMax, so a change of range is needed in both.
  c.editorFields = {{"Mesec", "Месец", nullptr, nullptr, DeclrEditButton::None, 1, 12},
                    {"Godina", "Година"},
                    {"VidOsiguren", "Вид осигурен"},
                    {"EGN", "ЕГН"},
                    {"FlagEGNxLNCH", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds},
                    {"Family", "Фамилия"},
                    {"Initials", "Инициали"},
                    {"OtDen", "От ден"},
                    {"DoDen", "До ден"},
                    {"Dohod", "Доход"},
                    {"ProcentVn", "Процент вноска"},
                    {"CodCorrection", "Флаг за промяна", &FillCorrectionCodes018}};
  return c;
}

TDeclrKindData* MakeDeclr3Data(QWidget* parent)
{
  using namespace Internal::Declr3DataFormImpl;
  auto* form = new TDeclrKindData(Declr3DataConfig(), parent);
  form->send = [](TDeclrKindData& f) {
    Declr3SendSteps steps;
    steps.sendDate = f.sendDate;
    steps.printProtocol = f.printBox(0);
    return SendDeclr3(steps);
  };
  form->QorDBGrid1->setItemDelegate(new EgnDelegate(form));
  // The whole viewport is redrawn because a change in one row can recolour another: when one of
  // two rows with the same EGN is deleted, the other is no longer a duplicate.
  const auto refresh = [form](DataSet&) {
    duplicates() = Declr3DuplicateEgns();
    form->QorDBGrid1->viewport()->update();
  };
  form->table.events.afterPost = refresh;
  form->table.events.afterDelete = refresh;
  form->table.events.afterOpen = refresh;
  // The hooks above see only later events, so the first load is done here.
  duplicates() = Declr3DuplicateEgns();
  form->table.events.beforePost = [form](DataSet& ds) {
    const Field* flag = ds.fieldByName(QStringLiteral("FlagEGNxLNCH"));
    const int kind = flag->isNull() ? 0 : flag->asInteger();
    const Field* egn = ds.fieldByName(QStringLiteral("EGN"));
    // Unlike invalidEgn, which lets an empty EGN pass, this hands it to IsValidEGN as an empty
    // string.
    if (kind != 0 || IsValidEGN(egn->isNull() ? QString() : egn->asString())) {
      return;
    }
    if (AskAgencyQuestion(QStringLiteral("Некоректно ЕГН! Желаете ли да го коригирате?"), mtError, mbYes | mbNo,
                          mbYes, mrNo) == mrYes) {
      const int column = form->columnOf(QStringLiteral("EGN"));
      // recNo counts from 1 and model rows from 0, so record 5 is row 4. With no record number or
      // no EGN column the selection stays where it is.
      if (column >= 0 && ds.recNo() > 0) {
        form->QorDBGrid1->setCurrentIndex(form->model->index(ds.recNo() - 1, column));
      }
      // Throwing from the hook is what stops the post; a plain return would let the row be saved.
      throw EAbortQor();
    }
  };
  return form;
}

TDeclrKindData* ShowDeclr3Data()
{
  return ShowDeclrKindData(QStringLiteral("Declr3Data"), [] { return MakeDeclr3Data(); }, true);
}
