#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "PayslipTestData.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "TPrintPageOptions.h"
#include "TVouchForm.h"
#include "TestSupport.h"
#include "TunesKeys.h"
#include "UdmM.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace TVouchFormTest {

class TVouchFormFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    ScriptedAnswers::clear();
    CallContext().FirmName = QStringLiteral("Фирма ООД");
    PayslipTestData::fillPeople(data);
    form = std::make_unique<TVouchForm>(
        nullptr, [this](int kind, QStringList* list) { saved << std::pair(kind, *list); }, QStringLiteral("60;10;!;2;"),
        false, false, &pages, &layout, &data);
  }
  void TearDown() override
  {
    form.reset();
    ScriptedAnswers::clear();
    PayslipFileChooserHook() = nullptr;
    CallContext() = ReportCallContext();
  }
  void selectField(QListWidget* list, const QString& label)
  {
    const auto found = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.first());
  }
  // Saves the layout and reads it again into again: its one header item,
  // or nullptr (with a failure) when the layout read back has another shape.
  const TComplexDBText* savedHeaderItem(TRepForm& again)
  {
    form->SaveLayout();
    if (saved.size() != 1) {
      ADD_FAILURE() << "saved " << saved.size() << " times";
      return nullptr;
    }
    again.SetDataSet(&data, QString());
    again.LoadLayout(saved[0].second.first());
    if (again.headerRows.size() != 1 || again.headerRows[0].size() != 1) {
      ADD_FAILURE() << "header rows read back: " << again.headerRows.size();
      return nullptr;
    }
    return static_cast<const TComplexDBText*>(&*again.headerRows[0][0]);
  }
  QString bodyCaptions() const
  {
    QStringList c;
    for (const auto& item : form->report().body)
      c << QStringLiteral("%1:%2:%3").arg(item->GridText().trimmed()).arg(item->column).arg(item->row);
    return c.join(QLatin1Char(' '));
  }

  MemDataSet data;
  QStringList layout;
  QStringList pages;
  QList<std::pair<int, QStringList>> saved;
  std::unique_ptr<TVouchForm> form;
};

TEST_F(TVouchFormFixture, DesignWalkSavesThroughTheCallback)
{
  ASSERT_TRUE(form->Start());
  // No stored layout: the two default sections, marked modified.
  EXPECT_TRUE(form->modified());
  EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), QStringLiteral("Начисления"));
  EXPECT_EQ(form->StringGrid1->item(0, 1)->text(), QStringLiteral("Удръжки"));

  // A field into a new header row; then a left item after a right one is refused.
  form->PageControl1->setCurrentWidget(form->HeaderTab);
  selectField(form->ListBox1, QStringLiteral("Име"));
  form->Button3->click();
  ASSERT_EQ(form->report().headerRows.size(), 1u);
  EXPECT_EQ(form->StringGrid2->item(1, 0)->text(), QStringLiteral("Име"));
  form->SetAlignment(1);
  ScriptedAnswers::push(mrOk);
  form->Button3->click();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Не можете да добавите текст с ляво подравняване.")});
  EXPECT_EQ(form->report().headerRows[0].size(), 1u);
  // A label follows it, right-aligned.
  form->Button2->click();
  form->LabelCaption->setText(QStringLiteral("Месец"));
  form->Button2->click();
  ASSERT_EQ(form->report().headerRows[0].size(), 2u);
  EXPECT_EQ(form->report().headerRows[0][1]->alignment, 1);
  EXPECT_EQ(form->Button2->text(), QStringLiteral("Етикет"));

  // A field into section 0, a full-width line, a refused section.
  form->PageControl1->setCurrentWidget(form->BodyTab);
  form->StringGrid1->setCurrentCell(0, 0);
  selectField(form->ListBox1, QStringLiteral("Заплата"));
  form->E1->setText(QStringLiteral("0.00"));
  form->Button3->click();
  form->Button5->click();
  EXPECT_EQ(form->Button5->text(), QStringLiteral("Добави линия"));
  form->LineRow->setChecked(true);
  form->Button5->click();
  EXPECT_EQ(bodyCaptions(), QStringLiteral("Начисления:0:0 Заплата:0:0 Удръжки:1:0 :1:0"));
  ScriptedAnswers::push(mrOk);
  form->AddSection();
  EXPECT_EQ(ScriptedAnswers::answered().last(),
            QStringLiteral("Не можете да добавите секция, ако имате линия към ред!"));
  EXPECT_EQ(form->sectionCount(), 2);

  // Ctrl on "Удръжки", the cursor onto the line's row of section 0, Ctrl released.
  form->StringGrid1->setCurrentCell(0, 1);
  QTest::keyPress(form->StringGrid1, Qt::Key_Control, Qt::ControlModifier);
  form->StringGrid1->setCurrentCell(2, 0);
  QTest::keyRelease(form->StringGrid1, Qt::Key_Control, Qt::NoModifier);
  EXPECT_EQ(bodyCaptions(), QStringLiteral("Начисления:0:0 Заплата:0:0 Удръжки:0:0 :1:0"));

  // Saving hands the layout to the caller; read again it gives the same text.
  form->SaveLayout();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].first, 0);
  ASSERT_EQ(saved[0].second.size(), 1);
  const QString text = saved[0].second.first();
  EXPECT_EQ(layout, saved[0].second);
  EXPECT_TRUE(text.contains(QStringLiteral(u"\u040E\u2021") + QStringLiteral("1|3|2|")));
  EXPECT_TRUE(text.contains(QStringLiteral("|Заплата|Salary|0.00|")));
  EXPECT_FALSE(form->modified());
  // The view page shows the first payslip only.
  form->PageControl1->setCurrentWidget(form->ViewTab);
  ASSERT_EQ(form->previewPages().pageCount(), 1);
  int firms = 0;
  for (const QorPageOp& op : form->previewPages().pages[0].texts())
    firms += op.text == QStringLiteral("Фирма ООД");
  EXPECT_EQ(firms, 1);
  TRepForm again;
  again.SetDataSet(&data, QString());
  EXPECT_EQ(again.LoadLayout(text), 2);
  EXPECT_EQ(again.LayoutText(1).toStdString(), text.toStdString());
}

TEST_F(TVouchFormFixture, StoredLayoutIsReadAndTheFileCopyIsWrittenOnce)
{
  TRepForm source;
  source.SetDataSet(&data, QString());
  source.headerRows.emplace_back();
  source.headerRows.back().push_back(source.NewItem(TComplexDB::LabelKind, PayslipItemSettings()));
  static_cast<TComplexDBLabel&>(*source.headerRows.back().back()).SetCaption(QStringLiteral("Фиш"));
  for (int s = 0; s < 3; ++s) {
    PayslipItemSettings settings;
    settings.column = s;
    source.body.push_back(source.NewItem(TComplexDB::LabelKind, settings));
    static_cast<TComplexDBLabel&>(*source.body.back()).SetCaption(QStringLiteral("С%1").arg(s));
  }
  layout = QStringList{source.LayoutText(2)};
  pages = QStringList{QStringLiteral("0|1|9|5|5|5|5|")};
  ASSERT_TRUE(form->Start());
  EXPECT_FALSE(form->modified());
  EXPECT_EQ(form->sectionCount(), 3);
  EXPECT_EQ(form->StringGrid2->item(1, 0)->text(), QStringLiteral("Фиш"));
  EXPECT_EQ(form->report().pageOptions().OptionsText(), pages.first());
  EXPECT_EQ(form->PageOptions->FontSize->value(), 9);

  const QString file = TestSupport::newTempFolder() + QStringLiteral("/voucher.txt");
  QString suggested;
  PayslipFileChooserHook() = [&](QWidget*, const QString& name) {
    suggested = name;
    return file;
  };
  form->SaveToFile->setChecked(true);
  form->SaveLayout();
  EXPECT_EQ(suggested, QStringLiteral("voucher.txt"));
  EXPECT_FALSE(form->SaveToFile->isChecked());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("\xA1\x87" "2|")); // the header's end mark in Windows-1251
  f.close();
  ASSERT_TRUE(QFile::remove(file));
  form->SaveLayout();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(saved.size(), 2);

  // "Запис" of the page options hands them over and applies them.
  form->PageOptions->FontSize->setValue(12);
  form->PageOptions->BitBtn2->click();
  ASSERT_EQ(saved.size(), 3);
  EXPECT_EQ(saved[2], std::pair(1, QStringList{QStringLiteral("0|1|12|5|5|5|5|")}));
  EXPECT_EQ(form->report().pageOptions().fontSize, 12);
  EXPECT_EQ(form->report().ReportFont().size, 12);
}

// The designer must not make a layout it cannot read again (reopened, it
// would fall back to the default and the work would be gone): sections stop
// where their items would get no width, and at the reader's limit.
TEST_F(TVouchFormFixture, SectionsStopWhereTheLayoutCanStillBeRead)
{
  ASSERT_TRUE(form->Start());
  const int most = form->report().MaxSections();
  ASSERT_GE(most, 2);
  EXPECT_LE(most, TRepForm::kMaxSections);
  while (form->sectionCount() < most)
    form->AddSection();
  ScriptedAnswers::push(mrOk);
  form->AddSection();
  EXPECT_EQ(form->sectionCount(), most);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Не можете да добавите повече от %1 секции!").arg(most)});
  EXPECT_EQ(form->StringGrid1->columnCount(), most);
  // A field in the last section but one gets the narrowest width.
  form->PageControl1->setCurrentWidget(form->BodyTab);
  form->StringGrid1->setCurrentCell(1, most - 2);
  selectField(form->ListBox1, QStringLiteral("Име"));
  form->Button3->click();

  form->SaveLayout();
  ASSERT_EQ(saved.size(), 1);
  TRepForm again;
  again.SetDataSet(&data, QString());
  EXPECT_EQ(again.LoadLayout(saved[0].second.first()), most);
  EXPECT_EQ(again.body.size(), form->report().body.size());
}

// A page too narrow for the sections the layout has would give its items no
// width and a layout that cannot be read again: such page options are refused
// with a message, and the page, the stored options and the layout stay.
TEST_F(TVouchFormFixture, PageOptionsTooNarrowForTheSectionsAreRefused)
{
  ASSERT_TRUE(form->Start());
  const QString before = form->report().pageOptions().OptionsText();
  while (form->sectionCount() < form->report().MaxSections())
    form->AddSection();
  const int sections = form->sectionCount();
  form->PageOptions->Paper->setCurrentIndex(0); // A5: narrower than the A4 band
  ScriptedAnswers::push(mrOk);
  form->PageOptions->BitBtn2->click();
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().first().startsWith(QStringLiteral("При тези настройки на листа")));
  EXPECT_EQ(form->report().pageOptions().OptionsText(), before);
  EXPECT_EQ(form->PageOptions->OptionsText(), before);
  EXPECT_TRUE(saved.isEmpty()) << "nothing handed over";
  EXPECT_EQ(form->sectionCount(), sections);

  form->SaveLayout();
  ASSERT_EQ(saved.size(), 1);
  TRepForm again;
  again.SetDataSet(&data, QString());
  EXPECT_EQ(again.LoadLayout(saved[0].second.first()), sections);

  // With few sections the same change is taken.
  ScriptedAnswers::clear();
  while (form->sectionCount() > 2) {
    form->StringGrid1->setCurrentCell(0, form->sectionCount() - 1);
    form->DeleteSection();
  }
  form->PageOptions->Paper->setCurrentIndex(0);
  form->PageOptions->BitBtn2->click();
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_NE(form->report().pageOptions().OptionsText(), before);
  ASSERT_EQ(saved.size(), 2);
  EXPECT_EQ(saved[1].first, 1);
}

// The most sections leave a text item of the narrowest section a width of 0
// or more; a band wide enough for more stops at the reader's limit; a band
// too narrow for two keeps one.
TEST(TRepFormSections, MostSectionsFollowTheBandWidth)
{
  TRepForm report;
  const int a4 = report.MaxSections();
  EXPECT_GE(report.SectionWidth(a4) - 5, 0);
  EXPECT_LT(report.SectionWidth(a4 + 1) - 5, 0);
  report.SetBandWidth(100000);
  EXPECT_EQ(report.MaxSections(), TRepForm::kMaxSections);
  report.SetBandWidth(20);
  EXPECT_EQ(report.MaxSections(), 1);
}

TEST_F(TVouchFormFixture, UnreadableLayoutGivesTheDefaultAndRefusalsChangeNothing)
{
  layout = QStringList{QStringLiteral("1|-1|") + QStringLiteral(u"\u040E\u2021") + QStringLiteral("x|")};
  ASSERT_TRUE(form->Start());
  EXPECT_EQ(bodyCaptions(), QStringLiteral("Начисления:0:0 Удръжки:1:0"));
  EXPECT_TRUE(form->modified());

  form->PageControl1->setCurrentWidget(form->BodyTab);
  form->Button5->click();
  form->LineRow->setChecked(true);
  form->Button5->click();
  // An item above the full-width line cannot go; the line itself can, then
  // a section can be added.
  form->StringGrid1->setCurrentCell(0, 0);
  ScriptedAnswers::push(mrOk);
  form->DeleteBodyItem();
  EXPECT_EQ(ScriptedAnswers::answered().last(),
            QStringLiteral("Премахнете линиите към реда,намиращи се под този запис!"));
  EXPECT_EQ(form->report().body.size(), 3u);
  form->StringGrid1->setCurrentCell(1, 1);
  form->DeleteBodyItem();
  EXPECT_EQ(form->report().body.size(), 2u);
  form->AddSection();
  EXPECT_EQ(form->sectionCount(), 3);
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(2)->text(), QStringLiteral("Секция 3"));

  // Closing asks; Cancel keeps the window, Yes saves.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  form->show();
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(saved.isEmpty());
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(form->close());
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(saved[0].second.first().contains(QStringLiteral(u"\u040E\u2021") + QStringLiteral("2|")));
  EXPECT_TRUE(ScriptedAnswers::answered().contains(QStringLiteral("Да бъдат ли записани промените по фиша?")));
}

TEST_F(TVouchFormFixture, WithoutDataTheDesignerSaysSoAndSearchFindsFields)
{
  TVouchForm empty(nullptr, nullptr, nullptr);
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(empty.Start());
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{QStringLiteral("Not Assigned"), QStringLiteral("Грешка в зареждане на фиша!")}));

  ASSERT_TRUE(form->Start());
  form->Edit4->setText(QStringLiteral("а"));
  form->FirstMatch->click();
  EXPECT_EQ(form->ListBox1->currentItem()->text(), QStringLiteral("Заплата"));
  ScriptedAnswers::push(mrOk);
  form->NextMatch->click();
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Няма повече!"));
  EXPECT_EQ(form->ListBox1->currentItem()->text(), QStringLiteral("Заплата"));
  form->Edit4->setText(QStringLiteral("НИ"));
  form->FirstMatch->click();
  EXPECT_EQ(form->ListBox1->currentItem()->text(), QStringLiteral("Дни"));
}

TEST_F(TVouchFormFixture, PrintAtOnceInTextModeGoesToTheViewer)
{
  TSprDescription description;
  description.Tunes.SetValue(TunesKey::Fish, 1);
  description.Tunes.SetValue(TunesKey::FishE, QStringLiteral("40;5;|;1;"));
  QStringList shown;
  PayslipTextViewer before = PayslipTextViewerHook();
  PayslipTextViewerHook() = [&](QWidget*, const QStringList& lines, TSprDescription* d) {
    EXPECT_EQ(d, &description);
    shown = lines;
  };
  PrintPayslips(description, data);
  PayslipTextViewerHook() = before;
  // Per person: the firm line and the default sections' labels: 2 lines, 3 empty.
  ASSERT_EQ(shown.size(), 10);
  EXPECT_EQ(shown[0].trimmed(), QStringLiteral("Фирма ООД"));
  EXPECT_TRUE(shown[1].startsWith(QStringLiteral("     Начисления     |")));
  EXPECT_TRUE(shown[1].contains(QStringLiteral("|")));
  EXPECT_EQ(shown[5], shown[0]);
}

// "|" ends every field of a saved item, "†" and "‡" end a header row and the
// header: typed into a caption or a mask they are refused with a message and
// the text keeps the rest, so the saved layout reads back whole.
TEST_F(TVouchFormFixture, LayoutMarksTypedIntoCaptionsAndMasksAreRefused)
{
  ASSERT_TRUE(form->Start());
  const std::pair<const char*, QLineEdit*> edits[] = {
      {"caption", form->Edit2}, {"mask", form->E1}, {"second caption", form->Edit3}, {"label", form->LabelCaption}};
  for (const auto& [what, edit] : edits) {
    for (const QString& mark : {QStringLiteral("|"), QStringLiteral(u"\u2020"), QStringLiteral(u"\u2021")}) {
      SCOPED_TRACE(std::string(what) + " " + mark.toStdString());
      ScriptedAnswers::clear();
      ScriptedAnswers::push(mrOk);
      edit->clear();
      for (const QString& typed : {QStringLiteral("Д"), QStringLiteral("н"), mark, QStringLiteral("и")}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, typed);
          QApplication::sendEvent(edit, &event);
        }
      }
      EXPECT_EQ(edit->text(), QStringLiteral("Дни"));
      EXPECT_EQ(ScriptedAnswers::answered(),
                QStringList{QStringLiteral("Надписите и маските не могат да съдържат знаците \"|\", \"\u2020\" и \"\u2021\"!")});
    }
  }
  // A caption typed with the rest of the text is kept and the layout reads back with its header row.
  form->PageControl1->setCurrentWidget(form->HeaderTab);
  selectField(form->ListBox1, QStringLiteral("Име"));
  form->Edit2->clear();
  for (const QString& typed : {QStringLiteral("А"), QStringLiteral("|"), QStringLiteral("Б")}) {
    ScriptedAnswers::push(mrOk);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(form->Edit2, &event);
  }
  form->Button3->click();
  TRepForm again;
  const TComplexDBText* item = savedHeaderItem(again);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->mainCaption.text, QStringLiteral("АБ"));
}

} // namespace TVouchFormTest

namespace TVouchFormTest {

// A field's display label is made elsewhere (the definition editor, the
// caller's data set): taken as a caption, its layout marks are left out, so
// the saved layout still reads back with its header row and both captions.
TEST_F(TVouchFormFixture, FieldLabelsWithLayoutMarksBecomeCaptionsTheLayoutCanHold)
{
  data.fieldByName(QStringLiteral("Days"))->setDisplayLabel(QStringLiteral(u"Дни|от\u2020пуск"));
  data.fieldByName(QStringLiteral("Bonus"))->setDisplayLabel(QStringLiteral(u"Бонус\u2021"));
  ASSERT_TRUE(form->Start());
  form->PageControl1->setCurrentWidget(form->HeaderTab);
  selectField(form->ListBox1, QStringLiteral(u"Дни|от\u2020пуск"));
  form->ChB1->setChecked(true);
  selectField(form->LB2, QStringLiteral(u"Бонус\u2021"));
  form->Button3->click();
  // Changing the item takes the labels again.
  form->StringGrid2->setCurrentCell(1, 0);
  form->Button6->click();
  TRepForm again;
  const TComplexDBText* item = savedHeaderItem(again);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->mainCaption.text, QStringLiteral("Дниотпуск"));
  EXPECT_EQ(item->secondCaption.text, QStringLiteral("Бонус"));
  EXPECT_EQ(item->mainField, QStringLiteral("Days"));
  EXPECT_EQ(item->secondField, QStringLiteral("Bonus"));
}

TEST_F(TVouchFormFixture, PrintAtOnceGraphicShowsThePreviewOfAllPayslips)
{
  TSprDescription description;
  bool shown = false;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    shown = true;
    EXPECT_EQ(preview->pageCount(), 1);
    int firms = 0;
    for (const QorPageOp& op : preview->document().pages[0].texts())
      firms += op.text == QStringLiteral("Фирма ООД");
    EXPECT_EQ(firms, 2); // both people, one after the other
    preview->close();
  });
  PrintPayslips(description, data);
  EXPECT_TRUE(shown);
}

} // namespace TVouchFormTest

namespace TVouchFormTest {

// Without ShowFish the designer writes the current report's definition row.
TEST_F(TVouchFormFixture, SavingWritesTheDefinitionsColumns)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("defs"));
  TDmM dm;
  dm.setDefinitionsFolder(folder);
  ASSERT_TRUE(dm.CreateOrUpgradeTables());
  ASSERT_TRUE(dm.OpenTables(true));
  dm.spr()->append();
  dm.spr()->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Фишове"));
  dm.spr()->post();
  CallContext().DataModule = &dm;
  TSprDescription description;
  {
    TVouchForm designer(nullptr, &description, &data);
    ASSERT_TRUE(designer.Start());
    designer.SaveLayout();
    designer.PageOptions->BitBtn2->click();
    EXPECT_EQ(description.Tunes.BlancStr.size(), 1);
    EXPECT_EQ(dm.spr()->fieldByName(QStringLiteral("BlancStr"))->asString(), description.Tunes.BlancStr.first());
    EXPECT_EQ(dm.spr()->fieldByName(QStringLiteral("BlancStrPage"))->asString(),
              QStringLiteral("1|0|10|10|10|10|10|"));
  }
  // Read again from the row, the layout is the one saved.
  QSqlQuery q(dm.definitions());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"BlancStr\" FROM \"spr\"")));
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(q.value(0).toString().contains(QStringLiteral("|Удръжки|")));
  CallContext().DataModule = nullptr;
}

} // namespace TVouchFormTest

namespace TVouchFormTest {

TEST_F(TVouchFormFixture, ChangingAnItemAsksForTheDetailField)
{
  ASSERT_TRUE(form->Start());
  form->PageControl1->setCurrentWidget(form->BodyTab);
  form->StringGrid1->setCurrentCell(0, 1);
  selectField(form->ListBox1, QStringLiteral("Дни"));
  form->Button3->click();
  TComplexDB* item = form->CurrentItem();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->kind, TComplexDB::TextKind);
  EXPECT_EQ(form->Panels[2]->text(), QStringLiteral("нулеви"));
  EXPECT_EQ(form->Panels[4]->text(), QStringLiteral("име + стойност"));

  // A detail value without a detail field is refused and changes nothing.
  form->ChB1->setChecked(true);
  form->LB2->clearSelection();
  ScriptedAnswers::push(mrOk);
  form->Button6->click();
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Избери детайлна част!"));
  EXPECT_FALSE(item->second);

  // With the detail field chosen and an own caption the item and its cell change.
  form->ChB1->setChecked(true);
  selectField(form->LB2, QStringLiteral("Бонус"));
  form->Edit2->setText(QStringLiteral("Работни дни"));
  form->Button6->click();
  const auto& text = static_cast<const TComplexDBText&>(*item);
  EXPECT_TRUE(text.second);
  EXPECT_EQ(text.secondField, QStringLiteral("Bonus"));
  EXPECT_EQ(text.secondCaption.text, QStringLiteral("Бонус"));
  EXPECT_TRUE(text.customCaption);
  ASSERT_NE(form->StringGrid1->currentItem(), nullptr);
  EXPECT_EQ(form->StringGrid1->currentItem()->text(), QStringLiteral("Работни дни (Бонус) "));
  EXPECT_EQ(form->Panels[5]->text(), QStringLiteral("детайлна"));
  form->ToggleZeros();
  EXPECT_EQ(form->Panels[2]->text(), QStringLiteral("<>0"));
}

// The payslip file is never written through a link planted at the chosen
// name (to a file, or dangling): the user is told and nothing is written.
TEST_F(TVouchFormFixture, ThePayslipFileNeverGoesThroughALink)
{
  ASSERT_TRUE(form->Start());
  const TestSupport::PlantedLinkTargets links;
  const QString link = links.folder + QStringLiteral("/voucher.txt");
  PayslipFileChooserHook() = [&](QWidget*, const QString&) { return link; };
  for (const QString& target : links.targets()) {
    ASSERT_TRUE(links.plant(target, link));
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    form->SaveToFile->setChecked(true);
    form->SaveLayout();
    EXPECT_EQ(ScriptedAnswers::answered(),
              QStringList{QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(link)})
        << target.toStdString();
  }
  EXPECT_TRUE(links.intact());
}

} // namespace TVouchFormTest
