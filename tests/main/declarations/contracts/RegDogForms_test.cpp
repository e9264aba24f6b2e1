#include "RegDogDataForm.h"
#include "RegDogExpForm.h"

#include "DeclrKindsFixture.h"
#include "GlobalUClock.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace {

class RegDogForms : public DeclrKindsCompany {
protected:
  // Reports an interruption from the given position on.
  struct Stop : AgencyProgress {
    explicit Stop(int at) : at(at) {}
    void start(const QString&, int) override {}
    bool step(int position) override { return position < at; }
    void finish() override {}
    int at;
  };
};

TEST_F(RegDogForms, CheckFillsTheErrorListAndItsItem)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")}, {QStringLiteral("FlagCh"), 0},
                                    {QStringLiteral("OsnDog"), 1}, {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  form->show();
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions())
    captions << a->text();
  EXPECT_EQ(captions.mid(0, 3), (QStringList{QStringLiteral("Изпращане на данни"), QStringLiteral("Контрол на данни"),
                                             QStringLiteral("Покажи списъка с грешки")}));
  EXPECT_FALSE(captions.contains(QStringLiteral("Видими полета")));
  EXPECT_FALSE(form->CheckAll(true));
  ASSERT_EQ(form->GroupBox1->errors().size(), 1);
  EXPECT_EQ(form->GroupBox1->errors()[0].label, QStringLiteral("Дата на прекратяване"));
  EXPECT_TRUE(form->GroupBox1->isVisible());
  form->UpdateActions();
  EXPECT_EQ(form->actErrorList->text(), QStringLiteral("Скрий списъка с грешки"));
  exec(QStringLiteral("update \"RegDog\" set \"DatePrek\" = '2022-12-31'"));
  form->Reload();
  EXPECT_TRUE(form->CheckAll(true));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма открити грешки!")));
  EXPECT_FALSE(form->GroupBox1->isVisible());
  form->close();
}

TEST_F(RegDogForms, InterruptedCheckJudgesTheRowsSeen)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")}, {QStringLiteral("FlagCh"), 0},
                                    {QStringLiteral("OsnDog"), 1}, {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("DatePrek"), QStringLiteral("2022-12-31")},
                                    {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 1}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  Stop stop(2);
  EXPECT_TRUE(CheckRegDogRows(*form, false, &stop));
  Stop none(100);
  EXPECT_FALSE(CheckRegDogRows(*form, false, &none));
}

TEST_F(RegDogForms, SentFormHasTheCoverLetterItem)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("Status"), 1},
                                    {QStringLiteral("ExportNo"), 1}, {QStringLiteral("DateIzp"), QStringLiteral("2023-01-20")}});
  std::unique_ptr<TDeclrKindExp> form = MakeRegDogExp();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация за изпратени данни"));
  EXPECT_TRUE(form->ownStoreNames);
  EXPECT_EQ(form->PopupMenu1->actions().last()->text(), QStringLiteral("Печат на придружително писмо"));
  ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(form->TreeView1->topLevelItem(0)->text(0), QStringLiteral("20.01.2023"));
}

} // namespace

namespace {

TEST_F(RegDogForms, DateEllipsisStoresThePickedDateAndPosts)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 1}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  QDate offered;
  EXPECT_FALSE(RegDogPickDate(*form, QStringLiteral("Srok"), [&offered](QDate& d) {
    offered = d;
    return false; // closed without a choice
  }));
  EXPECT_EQ(offered, QorToday());
  EXPECT_TRUE(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).isNull());
  EXPECT_TRUE(RegDogPickDate(*form, QStringLiteral("Srok"), [](QDate& d) {
    d = QDate(2023, 5, 1);
    return true;
  }));
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  EXPECT_EQ(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).toString(), QStringLiteral("2023-05-01"));
  // A row sent meanwhile from elsewhere is not changed.
  exec(QStringLiteral("update \"RegDog\" set \"Status\" = 1, \"ExportNo\" = 1"));
  EXPECT_THROW(RegDogPickDate(*form, QStringLiteral("DatePrek"), [](QDate& d) {
    d = QDate(2023, 6, 1);
    return true;
  }),
               EQorException);
  EXPECT_TRUE(scalar(QStringLiteral("select \"DatePrek\" from \"RegDog\"")).isNull());
}

} // namespace
