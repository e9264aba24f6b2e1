#include "GlobalUClock.h"
#include "QorException.h"
#include "QorPage.h"
#include "QorPageRender.h"
#include "QuillonPrint.h"
#include "TestSupport.h"
#include "print/PdfProbe.h"

#include <QFile>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace ApplicationPagesTest {

QString doc(const QString& apps, const QString& head = QStringLiteral("<HeadInfo CompCity=\"Пловдив\"/>"))
{
  return QStringLiteral("<PrintApplications>%1<AppInfo>%2</AppInfo></PrintApplications>").arg(head, apps);
}

// Every text operation of the document with its page (from 0).
struct Placed {
  int page;
  QorPageOp op;
};
QList<Placed> texts(const QorPageDocument& pages)
{
  QList<Placed> out;
  for (int p = 0; p < pages.pageCount(); ++p) {
    for (const QorPageOp& op : pages.pages[p].texts())
      out << Placed{p, op};
  }
  return out;
}

// The first text that starts with the prefix; page -1 when none.
Placed first(const QList<Placed>& all, const QString& prefix)
{
  for (const Placed& p : all) {
    if (p.op.text.startsWith(prefix))
      return p;
  }
  return Placed{-1, QorPageOp()};
}

// The texts that follow the first one starting with prefix on its line.
QString lineFrom(const QList<Placed>& all, const QString& prefix)
{
  const Placed start = first(all, prefix);
  QString line;
  for (const Placed& p : all) {
    if (p.page == start.page && p.op.y == start.op.y && p.op.x >= start.op.x)
      line += p.op.text;
  }
  return line;
}

// The month rows of a work-day table.
QString monthRows(int count)
{
  QString rows;
  for (int m = 1; m <= count; ++m)
    rows += QStringLiteral("<Row Mesec=\"%1\" Godina=\"2024\" OtDen=\"1\" DoDen=\"28\" WorkDay=\"20\" "
                           "WorkHour=\"160\" DnRabVr=\"8\"/>")
                .arg(m);
  return rows;
}

// Applications 9 and 10 with every month table, their sections chosen by
// CertFlag, and 0 to 4 children so that the tables of section II and of
// application 10 stand at many heights.
QStringList applicationsWithTables()
{
  QStringList apps;
  for (int kids = 0; kids <= 4; ++kids) {
    QString children;
    for (int i = 0; i < kids; ++i)
      children += QStringLiteral("<Child FirstName=\"Дете%1\"/>").arg(i);
    const QString months = monthRows(8);
    for (const char* flag : {"0", "1", "2"}) {
      apps << QStringLiteral("<Pril9><Cert CertFlag=\"%1\"/><Declaration><WorkDayHours>%2</WorkDayHours>"
                             "<Anketa><MonthList>%2</MonthList></Anketa><Otp><MonthList>%2</MonthList></Otp>"
                             "<Children>%3</Children></Declaration><DeclarationChanges><Otp><MonthList>%2"
                             "</MonthList></Otp></DeclarationChanges></Pril9>")
                  .arg(QString::fromLatin1(flag), months, children);
      apps << QStringLiteral("<Pril10><Cert CertFlag=\"%1\"/><BaseData><Children>%3</Children></BaseData>"
                             "<Declaration><SickLeaveMonths>%2</SickLeaveMonths></Declaration></Pril10>")
                  .arg(QString::fromLatin1(flag), months, children);
    }
  }
  return apps;
}

// Nothing of a page reaches below its bottom margin (the page number's line
// at 285 mm is the lowest); no box of a table (narrower than the child
// frames) ends below the page end of 280 mm; every page of the one
// application has its running title at 10 mm and its number at 285 mm.
void expectAllOnThePages(const QorPageDocument& pages, const QString& label)
{
  for (int p = 0; p < pages.pageCount(); ++p) {
    SCOPED_TRACE(QStringLiteral("%1, page %2").arg(label).arg(p + 1).toStdString());
    const QorPageData& page = pages.pages[p];
    bool title = false;
    bool number = false;
    for (const QorPageOp& op : page.ops) {
      switch (op.kind) {
      case QorPageOp::Kind::Text:
        EXPECT_LE(op.y + QorPageMetrics::descent(op.font()), 287.0) << op.text.toStdString() << " at " << op.y;
        title = title || (op.y == 10 && op.text.startsWith(QStringLiteral("Приложение №")));
        number = number || (op.y == 285 && op.text == QString::number(p + 1));
        break;
      case QorPageOp::Kind::Box:
        if (op.rect().width() < 100) {
          EXPECT_LE(op.rect().bottom(), 280.0 + 0.35 + 1e-6) << "box at " << op.rect().top();
        }
        EXPECT_LE(op.rect().bottom(), 287.0);
        break;
      case QorPageOp::Kind::Line:
        EXPECT_LE(std::max(op.y, op.y2()), 287.0);
        break;
      case QorPageOp::Kind::Image:
      case QorPageOp::Kind::Ellipse:
      case QorPageOp::Kind::RoundRect:
        EXPECT_LE(op.rect().bottom(), 287.0);
        break;
      }
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(number);
  }
}

class Pages : public ::testing::Test {
protected:
  void SetUp() override { SetQorNow(QDateTime(QDate(2025, 3, 1), QTime(9, 30))); }
  void TearDown() override { SetQorNow(QDateTime()); }
};


TEST_F(Pages, TwoApplications10EachStartAtPageOneWithTheirTitle)
{
  const QString app = QStringLiteral("<Pril10><Cert CertFlag=\"2\"/><BaseData/></Pril10>");
  TQuillonPrint job(doc(app + app));
  const QorPageDocument& pages = job.Render();
  ASSERT_GE(pages.pageCount(), 4);
  const QList<Placed> all = texts(pages);
  // Where the second application starts: the page of its second title "Приложение № 10 към чл. 9" at y 10
  // that follows a page numbered by the first.
  int secondStart = -1;
  for (int p = 1; p < pages.pageCount() && secondStart < 0; ++p) {
    for (const QorPageOp& op : pages.pages[p].texts()) {
      if (op.text == QStringLiteral("УДОСТОВЕРЕНИЕ"))
        secondStart = p;
    }
  }
  ASSERT_GT(secondStart, 0);
  const auto numberOf = [&](int page) {
    for (const QorPageOp& op : pages.pages[page].texts()) {
      if (op.y == 285 && op.x == 195 && op.align == QorTextAlign::Right)
        return op.text;
    }
    return QString();
  };
  EXPECT_EQ(numberOf(secondStart - 1), QString::number(secondStart)) << "the first ends with its number";
  EXPECT_EQ(numberOf(secondStart), QStringLiteral("1")) << "the second counts from 1 (when it fits one page)";
  bool titled = false;
  for (const QorPageOp& op : pages.pages[secondStart].texts())
    titled = titled || (op.text == QStringLiteral("Приложение № 10 към чл. 9") && op.y == 10);
  EXPECT_TRUE(titled);
  EXPECT_EQ(lineFrom(all, QStringLiteral("ГР. ")).left(11), QStringLiteral("ГР. Пловдив"));
}

TEST_F(Pages, Application10ValuesOfItsRows)
{
  const struct {
    const char* body;
    const char* prefix;
    const char* line;
  } cases[] = {
      {"<Cert CertFlag=\"0\"/><BaseData/><Declaration LeavePermissionReason=\"13\"/>",
       "На лицето е разрешен отпуск по ", "На лицето е разрешен отпуск по чл. 163, ал. 7"},
      {"<Cert CertFlag=\"0\"/><BaseData/><Declaration/>", "На лицето е разрешен отпуск по ",
       "На лицето е разрешен отпуск по .............................."},
      {"<BaseData DateFromRequest=\"45000\"/>", "считано от ", "считано от 15.03.2023 г."},
      {"<Cert CertFlag=\"1\"/><DeclarationChanges/>", "Лицето ползва отпуск по чл. ",
       "Лицето ползва отпуск по чл. .................... от КТ  - "},
      {"<Cert CertFlag=\"1\"/><DeclarationChanges A2LeavePermissionReasonWork=\"5\"/>", "Лицето ползва отпуск по чл. ",
       "Лицето ползва отпуск по чл. 164, ал. 1 от КТ  - "},
      {"<BaseData><Children><Child MFlagEGN=\"7\" MEGN=\"1\"/></Children></BaseData>", "Майка ",
       "Майка .................... .................... .................... ЕГН/ЛНЧ/служебен номер/без "
       "идентификатор 1"},
      {"<BaseData><Children><Child FlagEGN=\"2\" EGN=\"99\"/></Children></BaseData>", "с ЛНЧ", "с ЛНЧ или СлН: 99"},
  };
  for (const auto& c : cases) {
    TQuillonPrint job(doc(QStringLiteral("<Pril10>%1</Pril10>").arg(QString::fromUtf8(c.body))));
    const QList<Placed> all = texts(job.Render());
    const QString line = lineFrom(all, QString::fromUtf8(c.prefix));
    EXPECT_TRUE(line.startsWith(QString::fromUtf8(c.line))) << c.body << "\n" << line.toStdString();
  }
  // Without a benefit kind the heading ends with seventy full stops.
  TQuillonPrint job(doc(QStringLiteral("<Pril10><BaseData/></Pril10>")));
  const QList<Placed> all = texts(job.Render());
  QString heading;
  for (const Placed& p : all)
    heading += p.op.text + QLatin1Char(' ');
  EXPECT_TRUE(heading.contains(QStringLiteral("за: ") + QString(70, QLatin1Char('.'))) ||
              heading.contains(QStringLiteral("за:") + QStringLiteral(" ") + QString(70, QLatin1Char('.'))))
      << heading.left(2000).toStdString();
  // No sections without CertFlag; the closing block always.
  EXPECT_EQ(first(all, QStringLiteral("І. Удостоверявам")).page, -1);
  EXPECT_NE(first(all, QStringLiteral("ИЗВЕСТНО МИ Е, ЧЕ:")).page, -1);
}

TEST_F(Pages, Application11TerminationChoice)
{
  const struct {
    const char* value; // InsuranceTermination, null: absent
    QList<std::pair<QString, bool>> bold;
  } cases[] = {
      {"1", {{QStringLiteral("прекъснато"), false}, {QStringLiteral("прекратено"), true}}},
      {"0", {{QStringLiteral("прекъснато"), true}, {QStringLiteral("прекратено"), false}}},
      {nullptr, {{QStringLiteral("прекъснато/прекратено"), false}}},
  };
  for (const auto& c : cases) {
    const QString attr =
        c.value ? QStringLiteral(" InsuranceTermination=\"%1\"").arg(QString::fromLatin1(c.value)) : QString();
    TQuillonPrint job(
        doc(QStringLiteral("<Pril11><Cert CertFlag=\"0\"/><BaseData/><Declaration%1/></Pril11>").arg(attr)));
    const QList<Placed> all = texts(job.Render());
    for (const auto& [text, bold] : c.bold) {
      const Placed p = first(all, text);
      ASSERT_NE(p.page, -1) << text.toStdString();
      EXPECT_EQ(p.op.text, text);
      EXPECT_EQ(p.op.font().bold, bold) << text.toStdString();
      EXPECT_EQ(p.op.font().strikeOut, c.value != nullptr && !bold) << text.toStdString();
    }
  }
  // The identifier label of an unknown kind.
  TQuillonPrint job(
      doc(QStringLiteral("<Pril11><BaseData><InsuredInfo FlagEGN=\"5\" EGN=\"1\"/></BaseData></Pril11>")));
  EXPECT_EQ(lineFrom(texts(job.Render()), QStringLiteral("ЕГН/ЛНЧ/служебен номер ")),
            QStringLiteral("ЕГН/ЛНЧ/служебен номер 1"));
}

TEST_F(Pages, Application9Layout)
{
  // Item 9 always opens a page, its row at 20 mm.
  {
    TQuillonPrint job(doc(QStringLiteral("<Pril9><Cert CertFlag=\"0\"/></Pril9>")));
    const QList<Placed> all = texts(job.Render());
    const Placed nine = first(all, QStringLiteral("9."));
    ASSERT_NE(nine.page, -1);
    EXPECT_GT(nine.page, 0);
    EXPECT_DOUBLE_EQ(nine.op.y, 20);
    EXPECT_DOUBLE_EQ(nine.op.x, 20);
  }
  // CertFlag 1: section II right after the correspondence note, on the first page.
  {
    TQuillonPrint job(doc(QStringLiteral("<Pril9><Cert CertFlag=\"1\"/></Pril9>")));
    const QList<Placed> all = texts(job.Render());
    const Placed second = first(all, QStringLiteral("II. Удостоверявам"));
    const Placed note = first(all, QStringLiteral("* В полето се попълват"));
    ASSERT_NE(second.page, -1);
    EXPECT_EQ(second.page, 0);
    EXPECT_EQ(first(all, QStringLiteral("І. Удостоверявам")).page, -1);
    // Nothing stands between the note's lines and the section's title.
    double lastNote = note.op.y;
    for (const Placed& p : all) {
      if (p.page == 0 && p.op.y > note.op.y && p.op.y < second.op.y)
        lastNote = p.op.y;
    }
    EXPECT_LE(second.op.y - lastNote, 10.0 + 1e-9);
  }
  // Child frames run from 14 to 198 mm, 3 mm below their rows; one that would
  // pass 280 mm starts the next page.
  {
    QString kids;
    for (int i = 0; i < 6; ++i)
      kids += QStringLiteral("<Child FirstName=\"Дете%1\"/>").arg(i);
    TQuillonPrint job(doc(QStringLiteral("<Pril9><Cert CertFlag=\"0\"/><Declaration><Children>%1</Children>"
                                         "</Declaration></Pril9>")
                              .arg(kids)));
    const QorPageDocument& pages = job.Render();
    int frames = 0;
    QSet<int> framedPages;
    for (int p = 0; p < pages.pageCount(); ++p) {
      const QorPageData& page = pages.pages[p];
      for (const QorPageOp& box : page.boxes()) {
        if (box.rect().left() != 14 || box.rect().right() != 198)
          continue;
        ++frames;
        framedPages.insert(p);
        EXPECT_LE(box.rect().bottom(), 283.0 + 1e-9);
        ASSERT_TRUE(box.sides()[0].has_value());
        EXPECT_EQ(box.sides()[0]->width, 5);
      }
    }
    EXPECT_EQ(frames, 6) << "one frame per child; section II is not printed";
    EXPECT_GT(framedPages.size(), 1) << "six frames do not fit one page";
  }
}

TEST_F(Pages, AValueThatIsNoNumberStopsTheDrawingNamingIt)
{
  TQuillonPrint job(doc(QStringLiteral("<Pril10><Cert CertFlag=\"0\"/><BaseData/><Declaration "
                                       "LeavePermissionReason=\"x\"/></Pril10>")));
  try {
    job.Render();
    FAIL() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Невалидна стойност „x“ на LeavePermissionReason!"));
  }
}

// A month table whose rows would pass the page end starts on a new page with
// its title (the full page gets its number), its header and all its rows there.
TEST_F(Pages, EveryTableRowStaysOnItsPage)
{
  bool moved = false;
  for (const QString& app : applicationsWithTables()) {
    TQuillonPrint job(doc(app));
    const QorPageDocument& pages = job.Render();
    expectAllOnThePages(pages, app.left(40));
    // Each table header and its eight rows on one page: the header's first
    // column "Месец" (centred in its 10 mm column) and the row boxes below it.
    for (int p = 0; p < pages.pageCount(); ++p) {
      for (const QorPageOp& op : pages.pages[p].texts()) {
        if (op.text != QStringLiteral("Месец"))
          continue;
        int rows = 0;
        for (const QorPageOp& box : pages.pages[p].boxes()) {
          if (qAbs(box.rect().left() - (op.x - 5)) < 1e-6 && box.rect().top() > op.y && box.rect().width() == 5)
            ++rows;
        }
        EXPECT_EQ(rows, 8) << "page " << p + 1 << " of " << app.left(40).toStdString();
        moved = moved || (op.y < 30 && p > 0);
      }
    }
  }
  EXPECT_TRUE(moved) << "some table starts at the top of a new page";
}

// An item number ("9.", "10.", "* 11.") is followed by at least a blank
// before the text of its line, whether it has one digit or two.
TEST_F(Pages, ABlankAfterEveryItemNumber)
{
  static const QRegularExpression number(QStringLiteral("^(\\*+ )?\\d{1,2}\\.$"));
  int twoDigits = 0;
  for (const char* app : {"Pril9", "Pril10", "Pril11"}) {
    TQuillonPrint job(doc(QStringLiteral("<%1><Cert CertFlag=\"2\"/></%1>").arg(QString::fromLatin1(app))));
    const QList<Placed> all = texts(job.Render());
    for (const Placed& item : all) {
      if (!number.match(item.op.text).hasMatch())
        continue;
      const double end = item.op.left() + item.op.advance();
      const double blank = QorPageMetrics::textWidth(item.op.font(), QStringLiteral(" "));
      twoDigits += item.op.text.contains(QRegularExpression(QStringLiteral("\\d\\d")));
      // Clear of the check box of its line.
      for (const QorPageOp& box : job.document().pages[item.page].boxes()) {
        if (qAbs(box.rect().bottom() - (item.op.y + 0.35)) < 1e-6) {
          EXPECT_TRUE(box.rect().right() < item.op.left() || box.rect().left() > end) << item.op.text.toStdString();
        }
      }
      for (const Placed& next : all) {
        if (next.page == item.page && next.op.y == item.op.y && next.op.left() > item.op.left()) {
          EXPECT_GE(next.op.left(), end + blank - 1e-6)
              << app << " \"" << item.op.text.toStdString() << "\" then \"" << next.op.text.left(30).toStdString()
              << "\"";
        }
      }
    }
  }
  EXPECT_GT(twoDigits, 20);
}

// The PDFs of applications 9, 10 and 11 with every section, children and
// month tables: A4 pages, each word on the page above the bottom margin, the
// two-digit item numbers apart from their texts. HARVANE_SAMPLE_PDF_DIR keeps
// a copy of each file there to look at.
TEST_F(Pages, PdfsOfTheApplicationsKeepEveryWordOnThePage)
{
  const QString children = QStringLiteral("<Children><Child FirstName=\"Иван\"/><Child FirstName=\"Мария\"/></Children>");
  const QString months = monthRows(8);
  const struct {
    const char* name;
    QString body;
  } apps[] = {
      {"app9", QStringLiteral("<Pril9><Cert CertFlag=\"2\"/><BaseData><InsuredInfo FirstName=\"Иван\"/></BaseData>"
                              "<Declaration><Data1 InsuranceRightsOZM=\"1\"/><WorkDayHours>%1</WorkDayHours>"
                              "<Otp><MonthList>%1</MonthList></Otp>%2</Declaration><DeclarationChanges><Otp>"
                              "<MonthList>%1</MonthList></Otp></DeclarationChanges></Pril9>")
                   .arg(months, children)},
      {"app9-changes", QStringLiteral("<Pril9><Cert CertFlag=\"1\"/><DeclarationChanges><Otp><MonthList>%1</MonthList>"
                                      "</Otp></DeclarationChanges></Pril9>")
                           .arg(months)},
      {"app10", QStringLiteral("<Pril10><Cert CertFlag=\"2\"/><BaseData>%2</BaseData><Declaration><SickLeaveMonths>%1"
                               "</SickLeaveMonths></Declaration></Pril10>")
                    .arg(months, children)},
      {"app11", QStringLiteral("<Pril11><Cert CertFlag=\"2\"/><BaseData>%1</BaseData></Pril11>").arg(children)},
  };
  for (const auto& app : apps) {
    SCOPED_TRACE(app.name);
    TQuillonPrint job(doc(app.body));
    const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(app.name));
    ASSERT_TRUE(QorWritePdf(job.Render(), pdf));
    if (qEnvironmentVariableIsSet("HARVANE_SAMPLE_PDF_DIR"))
      QFile::copy(pdf, qEnvironmentVariable("HARVANE_SAMPLE_PDF_DIR") + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(app.name)));
    EXPECT_EQ(PdfProbe::pageCount(pdf), job.document().pageCount());
    EXPECT_NEAR(PdfProbe::pageSize(pdf).height(), 841.89, 0.01);
    const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
    ASSERT_GT(words.size(), 300);
    QStringList texts;
    for (const PdfProbe::Word& w : words) {
      EXPECT_LE(PdfProbe::ptToMm(w.yMax), 287.0) << w.text.toStdString();
      EXPECT_LE(PdfProbe::ptToMm(w.xMax), 200.0) << w.text.toStdString();
      texts << w.text;
    }
    for (const QString& glued : {QStringLiteral("лицетоима"), QStringLiteral("10.Родителските"),
                                 QStringLiteral("11.Настойничеството"), QStringLiteral("12.Настаняването"),
                                 QStringLiteral("12.Прекъснал"), QStringLiteral("Забележка.Когато")}) {
      for (const QString& t : texts)
        EXPECT_FALSE(t.startsWith(glued)) << t.toStdString();
    }
  }
}

} // namespace ApplicationPagesTest
