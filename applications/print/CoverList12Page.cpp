// The printed cover list 12: the employer's accompanying letter with the
// numbers of certificates handed in on paper and as electronic records.

#include "QuillonPrint.h"

#include "GlobalUClock.h"

#include <QDate>

// Render calls this for a Pril12 element, after it has pointed the job at that element and opened
// a page if one was needed. Employer data comes from HeadInfo through head, the counts and the
// date from the element itself. Nearly every call gives a step down from the previous line, not a
// position, so inserting or removing a line shifts what follows it.
void PrintCoverList12(TQuillonPrint& job)
{
  const QString e; // the application element itself
  // An empty field prints as 30 dots, which leaves a blank on the paper form.
  auto head = [&](const char* attr) { return job.HeadText(QString::fromLatin1(attr), 30); };
  // An absent count prints as 0, not as dots. The text passes through an integer, so "007" prints
  // as 7.
  auto count = [&](const char* attr) { return QString::number(job.AppInt(e, QString::fromLatin1(attr), 0)); };
  // The counts are read first: a count that is not a whole number stops the
  // drawing before anything of the page is drawn.
  const QString p9 = count("App9OnPaperCount");
  const QString p10 = count("App10OnPaperCount");
  const QString p11 = count("App11OnPaperCount");
  const QString f9 = count("App9OnFileCount");
  const QString f10 = count("App10OnFileCount");
  const QString f11 = count("App11OnFileCount");

  // This has to come before the other drawing calls: it sets the font, the running title and the
  // page number that a later page break uses.
  job.StartApplication(QStringLiteral("Приложение № 12 към чл. 16, ал. 1"));
  job.PrintLeftAt(QStringLiteral("Вх. № в ТП на Dravo  ........................../......................20... г."), 12,
                  15, 10);
  job.PrintAddressee(QStringLiteral("ГР. ") + head("TPDravoName"));

  // An absolute position: the heading starts at 70 however far the addressee block above has moved
  // the cursor.
  job.canvas().setY(70);
  job.PrintCenterAt(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО"), 12, 105, 0, true);
  job.PrintLeftAt(QStringLiteral("от ") + job.HeadText(QStringLiteral("CompName"), 150), 12, 15, 10);
  job.PrintLeftAt(QStringLiteral("(наименование на осигурителя/дружеството/име, презиме  и фамилия на "
                                 "самоосигуряващото се лице)"),
                  8, 35, 4, false, true);
  job.PrintLeftAt(QStringLiteral("ЕИК/код по БУЛСТАТ на осигурителя/дружеството/самоосигуряващия се ") +
                      head("Bulstat"),
                  12, 15, 10);
  // The address has no fixed length, so it is wrapped; lines after the first start at x 15 again,
  // 5 lower.
  job.PrintWrapped(QStringLiteral("адрес за кореспонденция ") + job.GetCompanyAddress() + QStringLiteral(","), 12,
                   15, 10);
  job.PrintLeftAt(QStringLiteral("(град/село, ПК, община, област, улица, №, ж.к., бл., ет., ап.)"), 8, 75, 4,
                  false, true);
  job.PrintLeftAt(QStringLiteral("телефон ") + head("CompPhone") + QStringLiteral(" мобилен телефон ") +
                      head("CompCellPhone"),
                  12, 15, 10);
  job.PrintLeftAt(QStringLiteral("електронен адрес ") + head("CompEMail"), 12, 15, 5);
  job.PrintLeftAt(QStringLiteral("представляван от ") + head("RepresentName") + QStringLiteral(" ") +
                      head("RepresentSurName") + QStringLiteral(" ") + head("RepresentLastName") +
                      QStringLiteral(" ") + head("RepresentJob"),
                  12, 15, 5);
  job.PrintLeftAt(
      QStringLiteral("(име, презиме, фамилия и качество, в което представлява осигурителя/дружеството)"), 8, 60,
      4, false, true);
  job.PrintWrapped(QStringLiteral("ЕГН/ЛН/ЛНЧ/служебен номер ") + head("RepresentEGN"), 12, 15, 10);
  // One sentence is split by hand over two calls. This half is indented to 20 and its width of 175
  // ends at the right limit, 20 + 175 = 195; the next call carries on at the margin of 15.
  job.PrintBlockAt(
      QStringLiteral("На основание чл. 16, ал. 1 от Наредбата за паричните обезщетения и помощи от държавното"), 12,
      20, 10, 175);
  job.PrintLeftAt(QStringLiteral("обществено осигуряване, Ви представям следните документи:"), 12, 15, 5);
  job.PrintLeftAt(QStringLiteral("Документи на хартиен носител:"), 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("1. Брой удостоверения приложение № 9 - ") + p9, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("2. Брой удостоверения приложение № 10 - ") + p10, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("3. Брой удостоверения приложение № 11 - ") + p11, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("Документи на електронен носител:"), 12, 20, 7);
  // The last word of this label is spelt with a Latin "e", as on the statutory form.
  job.PrintLeftAt(QStringLiteral("1. Брой записи на удостоверения приложениe № 9 - ") + f9, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("2. Брой записи на удостоверения приложение № 10 - ") + f10, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("3. Брой записи на удостоверения приложение № 11 - ") + f11, 12, 20, 7);
  job.PrintLeftAt(QStringLiteral("Упълномощавам настоящите документи да представи:"), 12, 20, 7);
  job.PrintLeftAt(head("CarrierName") + QStringLiteral(" ") + head("CarrierSurName") + QStringLiteral(" ") +
                      head("CarrierLastName"),
                  12, 20, 7);
  job.PrintLeftAt(QStringLiteral("(име, презиме, фамилия)"), 8, 95, 4, false, true);
  job.PrintWrapped(QStringLiteral("ЕГН/ЛН/ЛНЧ/служебен номер ") + head("CarrierEGN"), 12, 20, 7);
  // Today's day serial is handed over as the default for the Date attribute. A value that is zero
  // or not a whole number prints as dots.
  job.PrintLeftAt(QStringLiteral("Дата ") + job.GetAppDate(e, QStringLiteral("Date"), DateToDaySerial(QorToday())),
                  12, 20, 10);
  // The signature label shares the line of the date: the left part moves the cursor down and the
  // right part follows with a step of 0. The city and the second half of the label below work the
  // same way, so the order within each pair matters.
  job.PrintLeftAt(QStringLiteral("Подпис на представляващия осигурителя/"), 12, 90, 0);
  job.PrintLeftAt(QStringLiteral("гр. (с.) ") + head("CompCity"), 12, 20, 5);
  job.PrintLeftAt(QStringLiteral("дружеството/самоосигуряващото се лице: .........................."), 12, 90, 0);
}
