#pragma once
// The splash window shown while the host starts and the about box with the
// list of the host's modules. TTitle is the borderless window (500 x 350)
// with the picture, the product name, "Версия: <version>" and
// "От дата: <date>г." (GetProductInfo); TModules lists the modules ("Модул",
// "Версия" as major.minor.release, "От дата") from the rows the host gives.

#include "corvex_global.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QLabel;
class QPushButton;
class TQorDBGrid;

class CORVEX_EXPORT TTitle : public QDialog {
  Q_OBJECT
public:
  explicit TTitle(QWidget* parent = nullptr);
  // Fills the picture and the three labels.
  void fill(const QImage& picture);
  QLabel* Picture = nullptr;
  QLabel* ProductLabel = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* DateLabel = nullptr;
  QLabel* Link = nullptr;
  QPushButton* ModulesButton = nullptr;
  QPushButton* ExitButton = nullptr;
};

class CORVEX_EXPORT TModules : public QDialog {
  Q_OBJECT
public:
  explicit TModules(QWidget* parent = nullptr);
  ~TModules() override;
  // One row per row of rows (Modul, MajorVer, MinorVer, ReleaseVer, DateUpdate).
  void LoadModules(DataSet& rows);
  MemDataSet& table() { return *table_; }
  TQorDBGrid* Grid = nullptr;

private:
  std::unique_ptr<MemDataSet> table_;
  std::unique_ptr<DataSource> source_;
};

class CORVEX_EXPORT TSplashScreen : public QObject {
  Q_OBJECT
public:
  explicit TSplashScreen(QObject* parent = nullptr);
  ~TSplashScreen() override;
  QImage JPEGImage;

  void Show();
  void Update();
  void Close();
  void ShowAboutBox(DataSet& modules);
  TTitle* title() const { return title_; }

private:
  QPointer<TTitle> title_;
};
