#pragma once
// TPrintBlankTemplate ("Макет"): the dialog of a stored blank template
// element: its name ("Име") and the template ("Макет"), chosen from the
// templates of the host table Zorv_Blanks (NomKind 20) or through the
// common nomenclatures' template chooser behind the push button. No chosen
// template stores BlankTemplateID 0.

#include "lumeno_global.h"

#include "BlankTemplate.h"
#include "DataElements.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The blank templates, "SELECT ID, Name FROM Zorv_Blanks WHERE NomKind = 20
// ORDER BY ID"; none when the connection is not open.
LUMENO_EXPORT QList<std::pair<int, QString>> BlankTemplateList(const QSqlDatabase& db);
// The stored description of a blank template; empty when there is none.
LUMENO_EXPORT QString BlankTemplateDescription(const QSqlDatabase& db, int id);

class LUMENO_EXPORT TPrintBlankTemplate : public QDialog {
  Q_OBJECT
public:
  // The templates are read from db (the shared connection by default).
  explicit TPrintBlankTemplate(QWidget* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

  QLineEdit* editName = nullptr;
  QComboBox* cbTemplate = nullptr;
  QToolButton* btnChoose = nullptr;
  QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

  void LoadFromElement(const TBlankTemplateElement& element);
  void SaveToElement(TBlankTemplateElement& element) const;
  // The chosen template's ID, 0 when none.
  int TemplateID() const;
  // Reads the templates again and selects id.
  void ReopenTemplates(int id);
  // The push button: the common nomenclatures' chooser; a choice reopens
  // the list and selects it, a cancelled or missing chooser changes nothing.
  void ChooseTemplate();

private:
  QSqlDatabase db_;
};
