#pragma once
// TPrivateProcSettings "Настройка на индивидуална процедура": the private
// procedure operation's dialog. "Наименование на операцията:" with the name,
// "Индивидуална процедура" with a choice edit over the catalogue
// Spr_PrivateProc of the packet connection (key ID, shown Name, simple
// view). A stored ID without a row opens with an empty choice. "Потвърди" is
// enabled after a change; OK writes the element, with PrivateProcID 0 when no
// procedure is chosen. "Откажи" or the close box after a change asks the
// close question of the settings dialogs.

#include "gravik_global.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class SqlDataSet;
class TQorEdit;

class GRAVIK_EXPORT TPrivateProcSettings : public QDialog {
  Q_OBJECT
public:
  explicit TPrivateProcSettings(QWidget* parent = nullptr);
  ~TPrivateProcSettings() override;

  void LoadSettings(const QString& settings);
  QString SaveSettings() const;
  bool Modified() const { return modified_; }

  QLineEdit* EditName;
  TQorEdit* ueProc;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  // The catalogue the choice edit lists.
  std::unique_ptr<SqlDataSet> Procedures;

  void reject() override;

private:
  void setModified(bool modified);
  bool modified_ = false;
};
