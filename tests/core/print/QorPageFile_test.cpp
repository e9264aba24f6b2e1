#include "PageOpValues.h"
#include "PdfProbe.h"
#include "QorPage.h"
#include "QorPageRender.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QorPageFileTest {

// A report of several pages of every kind of drawing, on a canvas that keeps
// its finished pages in a page file when folder is given.
QorPageDocument drawReport(const QString& folder, int pages)
{
  QorPageCanvas canvas;
  canvas.setMargins(15, 20, 15, 20);
  if (!folder.isEmpty())
    canvas.keepPagesInFile(folder);
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1)
      canvas.newPage();
    if (p == 3)
      canvas.setPageSize(297, 210); // a landscape page among portrait ones
    QorPageFont font;
    font.family = QStringLiteral("Arial");
    font.size = 9 + p;
    font.bold = p % 2;
    font.italic = p == 2;
    font.color = QColor(p * 40, 0, 0);
    canvas.setFont(font);
    canvas.print(QStringLiteral("Страница %1 текст").arg(p));
    canvas.lineDown();
    canvas.printBlock(QStringLiteral("разредени думи %1").arg(p), 20, 150);
    canvas.printRight(QStringLiteral("дясно"), 190);
    canvas.lineDown();
    canvas.setPen(QColor(0, 0, 200), Qt::DashLine, 6);
    canvas.line(20, 60, 180, 60 + p);
    canvas.setBrush({QColor(200, 200, 0), Qt::SolidPattern});
    canvas.ellipse(30, 70, 60, 90);
    canvas.roundRect(70, 70, 110, 90, 3, 4);
    canvas.box(QRectF(120, 70, 40, 20), {QorPagePen{Qt::red, Qt::SolidLine, 8}, std::nullopt, QorPagePen{}, std::nullopt},
               30, Qt::blue);
    canvas.stretchDraw(picture, QRectF(20, 100, 40, 20));
  }
  return canvas.document();
}

// The files in the folder: those with a name, and those the process holds
// open there without one (where the system makes unnamed temporary files).
QStringList rtmpFiles(const QString& folder)
{
  QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
    const QString target = QFile::symLinkTarget(fd.absoluteFilePath());
    if (target.startsWith(folder + QLatin1Char('/')))
      files << target;
  }
  files.removeDuplicates();
  return files;
}

TEST(QorPageFile, PagesReadBackFromTheFileDrawAsThePagesKeptInMemory)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file"));
  const QorPageDocument inMemory = drawReport(QString(), 5);
  {
    const QorPageDocument inFile = drawReport(folder, 5);
    ASSERT_TRUE(inFile.file);
    EXPECT_EQ(inFile.file->count(), 4) << "the finished pages are in the file";
    EXPECT_EQ(inFile.pages.size(), 1) << "only the last page stays in memory";
    EXPECT_EQ(rtmpFiles(folder).size(), 1);
    ASSERT_EQ(inFile.pageCount(), inMemory.pageCount());
    QorPageData buffer;
    for (int i = 0; i < inMemory.pageCount(); ++i) {
      const QorPageData* page = inFile.pageAt(i, buffer);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(inFile.pageSize(i), inMemory.pages.at(i).size) << i;
      ASSERT_EQ(page->ops.size(), inMemory.pages.at(i).ops.size()) << i;
      EXPECT_EQ(QorRenderPageImage(*page, 72), QorRenderPageImage(inMemory.pages.at(i), 72)) << "page " << i + 1;
    }
    EXPECT_EQ(inFile.pageAt(5, buffer), nullptr);
    EXPECT_EQ(inFile.pageAt(-1, buffer), nullptr);

    // The PDF of the file's pages reads as that of the pages in memory.
    const QString pdfs = TestSupport::newTempFolder(QStringLiteral("page-file-pdf"));
    const QString a = pdfs + QStringLiteral("/file.pdf");
    const QString b = pdfs + QStringLiteral("/memory.pdf");
    ASSERT_TRUE(QorWritePdf(inFile, a));
    ASSERT_TRUE(QorWritePdf(inMemory, b));
    EXPECT_EQ(PdfProbe::pageCount(a), 5);
    EXPECT_EQ(PdfProbe::text(a), PdfProbe::text(b));
    EXPECT_TRUE(PdfProbe::text(a).contains(QStringLiteral("Страница 3 текст")));
  }
  EXPECT_TRUE(rtmpFiles(folder).isEmpty()) << "the file goes with the pages";
}

TEST(QorPageFile, EveryOperationReadsBackWithItsValuesAndSharesStylesAsRecorded)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-values"));
  const QorPageDocument inMemory = drawReport(QString(), 4);
  const QorPageDocument inFile = drawReport(folder, 4);
  ASSERT_EQ(inFile.file->count(), 3);
  QorPageData buffer;
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const QorPageData* read = inFile.pageAt(p, buffer);
    ASSERT_NE(read, nullptr);
    const QList<QorPageOp>& kept = inMemory.pages.at(p).ops;
    ASSERT_EQ(read->ops.size(), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(PageOpValues::valuesOf(read->ops[i]), PageOpValues::valuesOf(kept[i])) << i;
      EXPECT_EQ(read->ops[i].image(), kept[i].image()) << i;
      // Operations that shared a style when recorded share one read back.
      if (i > 0) {
        EXPECT_EQ(read->ops[i].sharedStyle() == read->ops[i - 1].sharedStyle(),
                  kept[i].sharedStyle() == kept[i - 1].sharedStyle())
            << i;
      }
    }
    // The three texts of a page are in one font: one part.
    ASSERT_EQ(read->ops[2].kind, QorPageOp::Kind::Text);
    EXPECT_EQ(read->ops[0].sharedStyle(), read->ops[2].sharedStyle());
  }
}

TEST(QorPageFile, AnExceptionWhileDrawingLeavesNoFile)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-error"));
  int reached = 0;
  try {
    QorPageCanvas canvas;
    canvas.keepPagesInFile(folder);
    canvas.onPageHeader = [&canvas, &reached] {
      reached = canvas.pageCount();
      if (canvas.pageCount() == 4)
        throw std::runtime_error("page 4");
      canvas.print(QStringLiteral("горен"));
    };
    canvas.beginPages();
    for (int i = 0; i < 10; ++i)
      canvas.newPage();
    FAIL() << "the header of page 4 throws";
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(reached, 4) << "three pages went to the file before";
  EXPECT_TRUE(rtmpFiles(folder).isEmpty());
}

TEST(QorPageFile, AFolderThatCannotHoldTheFileIsAnError)
{
  QorPageCanvas canvas;
  EXPECT_THROW(canvas.keepPagesInFile(QStringLiteral("/nonexistent/folder")), std::exception);
}

// A page file that cannot grow (a full disk, here a file size limit in a
// child process) names the cause and the folder, never an unknown error.
TEST(QorPageFile, AWriteThatFailsNamesTheCauseAndTheFolder)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-full"));
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    QByteArray message("no error");
    try {
      QorPageFile file(folder);
      const QorPageDocument pages = drawReport(QString(), 12);
      for (const QorPageData& page : pages.pages)
        file.append(page);
    } catch (const std::exception& e) {
      message = e.what();
    }
    const ssize_t written = write(channel[1], message.constData(), static_cast<size_t>(message.size()));
    _exit(written == message.size() ? 0 : 1);
  }
  close(channel[1]);
  QByteArray received;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    received.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const QString message = QString::fromUtf8(received);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Страниците не могат да бъдат записани"))) << message.toStdString();
  EXPECT_TRUE(message.contains(folder)) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("Unknown error"))) << message.toStdString();
}

} // namespace QorPageFileTest
