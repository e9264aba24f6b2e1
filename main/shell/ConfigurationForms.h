#pragma once
// The windows of the configuration: Tkonf ("Конфигурация": companies and
// working folders) and Tnast ("Настройки"). They only wire CompanyList and
// the settings functions of Configuration.h.

#include "Configuration.h"

#include <QDialog>

namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QWidget;
class TFlatBtn;

class Tkonf : public QDialog {
  Q_OBJECT
public:
  explicit Tkonf(QWidget* parent = nullptr);
  ~Tkonf() override;

  CompanyList& list() { return list_; }
  QTabWidget* PageControl1;
  QWidget* DataPage;
  QWidget* FoldersPage;
  Legacy::TQorDBGrid* QorDBGrid1;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1;
  // Keeps the window, the grid's columns and the find bar per operator.
  Legacy::TStoreForm* StoreForm1;
  TFlatBtn* EmptyDataButton;
  TFlatBtn* ChooseButton;
  TFlatBtn* CancelButton;
  TFlatBtn* StoreButton;
  TFlatBtn* StandardFoldersButton;
  TFlatBtn* ClearFoldersButton;
  QLineEdit* FolderEdits[5];

  void Choose();
  void Store();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QStringList folderTexts() const;
  void run(const std::function<void()>& action);

  CompanyList list_;
  bool layoutLoaded_ = false;
};

class Tnast : public QDialog {
  Q_OBJECT
public:
  explicit Tnast(QWidget* parent = nullptr);

  QLineEdit* PathEdit;
  QCheckBox* ControlTablesBox;
  TFlatBtn* BrowseButton;
  TFlatBtn* StoreButton;
  TFlatBtn* ChooseButton;
  TFlatBtn* CancelButton;

  void Store();

protected:
  void showEvent(QShowEvent* event) override;
};
