/*
 * Shows a borderless product window in two roles: as a splash that stays up without blocking, and
 * as a modal about box with two extra buttons. TSplashScreen holds the picture, which has to be
 * set before Show or ShowAboutBox, since both hand it to TTitle's fill at once. The about box also
 * fills a module list from the caller's rows and opens it from a button.
 */
#include "SplashScreenU.h"

#include "DataSource.h"
#include "GlobalUFiles.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::SplashScreenUImpl {

QLabel* navyLabel(QWidget* parent)
{
  auto* l = new QLabel(parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 2);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  l->setPalette(pal);
  return l;
}

} // namespace Internal::SplashScreenUImpl

using namespace Internal::SplashScreenUImpl;

TTitle::TTitle(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
  setFixedSize(500, 350);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(236, 240, 248));
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  Picture = new QLabel(this);
  Picture->setAlignment(Qt::AlignCenter);
  Picture->setMinimumHeight(160);
  layout->addWidget(Picture, 1);
  ProductLabel = navyLabel(this);
  VersionLabel = navyLabel(this);
  DateLabel = navyLabel(this);
  for (QLabel* l : {ProductLabel, VersionLabel, DateLabel})
    layout->addWidget(l);
  Link = new QLabel(QStringLiteral("<a href=\"https://harvane.example\">harvane.example</a>"), this);
  Link->setOpenExternalLinks(true);
  layout->addWidget(Link);
  auto* row = new QHBoxLayout;
  row->addStretch();
  ModulesButton = new QPushButton(QStringLiteral("Модули"), this);
  ExitButton = new QPushButton(QStringLiteral("Изход"), this);
  row->addWidget(ModulesButton);
  row->addWidget(ExitButton);
  layout->addLayout(row);
  // Both stay hidden in the splash role; ShowAboutBox makes them visible.
  ModulesButton->hide();
  ExitButton->hide();
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

void TTitle::fill(const QImage& picture)
{
  // A null picture leaves the label as it is. Otherwise the picture is fitted into 480 x 160 with
  // its proportions kept: 960 x 640 becomes 240 x 160.
  if (!picture.isNull())
    Picture->setPixmap(QPixmap::fromImage(picture).scaled(QSize(480, 160), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
  QString product;
  QString version;
  QString date;
  GetProductInfo(product, version, date);
  ProductLabel->setText(product);
  VersionLabel->setText(QStringLiteral("Версия: ") + version);
  DateLabel->setText(QStringLiteral("От дата: ") + date + QStringLiteral("г."));
}

TModules::TModules(QWidget* parent) : QDialog(parent), table_(std::make_unique<MemDataSet>())
{
  setWindowTitle(QStringLiteral("Модули"));
  table_->addField(QStringLiteral("Modul"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Модул"));
  table_->addField(QStringLiteral("Version"), FieldType::WideString, 15)->setDisplayLabel(QStringLiteral("Версия"));
  table_->addField(QStringLiteral("DateUpdate"), FieldType::Date, 0)->setDisplayLabel(QStringLiteral("От дата"));
  table_->open();
  source_ = std::make_unique<DataSource>(table_.get());
  auto* layout = new QVBoxLayout(this);
  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetReadOnly(true);
  Grid->SetDataSource(source_.get());
  layout->addWidget(Grid, 1);
  auto* bar = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  bar->SetQorDBGrid(Grid);
  layout->addWidget(bar);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* exit = new QPushButton(QStringLiteral("Изход"), this);
  row->addWidget(exit);
  layout->addLayout(row);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  resize(460, 300);
}

TModules::~TModules()
{
  // The grid is a child widget and is deleted by the base destructor, after the members source_
  // and table_ have gone, so it is detached first.
  Grid->SetDataSource(nullptr);
}

// Walks the caller's rows from first to end, leaving their cursor there, and appends to the
// dialog's own table. MajorVer 2, MinorVer 10 and ReleaseVer 3 become "2.10.3".
void TModules::LoadModules(DataSet& rows)
{
  for (rows.first(); !rows.eof(); rows.next()) {
    table_->append();
    table_->fieldByName(QStringLiteral("Modul"))->setAsString(rows.fieldByName(QStringLiteral("Modul"))->asString());
    table_->fieldByName(QStringLiteral("Version"))
        ->setAsString(QStringLiteral("%1.%2.%3")
                          .arg(rows.fieldByName(QStringLiteral("MajorVer"))->asString(),
                               rows.fieldByName(QStringLiteral("MinorVer"))->asString(),
                               rows.fieldByName(QStringLiteral("ReleaseVer"))->asString()));
    table_->fieldByName(QStringLiteral("DateUpdate"))->setValue(rows.fieldByName(QStringLiteral("DateUpdate"))->value());
    table_->post();
  }
  table_->first();
}

TSplashScreen::TSplashScreen(QObject* parent) : QObject(parent) {}

TSplashScreen::~TSplashScreen()
{
  Close();
}

void TSplashScreen::Show()
{
  // An earlier splash is deleted first, as title_ can hold one window.
  Close();
  title_ = new TTitle;
  title_->fill(JPEGImage);
  title_->setWindowTitle(title_->ProductLabel->text());
  title_->show();
  // repaint draws at once, without waiting for an event loop that a starting host may not be
  // running yet.
  title_->repaint();
}

void TSplashScreen::Update()
{
  if (title_)
    title_->repaint();
}

void TSplashScreen::Close()
{
  // Deleting null does nothing and the QPointer clears itself when the window dies, so repeated
  // calls need no check.
  delete title_.data();
}

void TSplashScreen::ShowAboutBox(DataSet& modules)
{
  // Both dialogs live on the stack and end with this function. The list is filled before
  // about.exec blocks, and it can be opened more than once, because closing it just hides it.
  TModules list(QApplication::activeWindow());
  TTitle about(QApplication::activeWindow());
  about.fill(JPEGImage);
  about.ModulesButton->show();
  about.ExitButton->show();
  connect(about.ModulesButton, &QPushButton::clicked, &list, [&list] { list.exec(); });
  list.LoadModules(modules);
  about.exec();
}
