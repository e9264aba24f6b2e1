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

#include <algorithm>
#include <functional>
#include <stdexcept>

#include <sched.h>
#include <sys/mount.h>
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

// What work, run in a child process, gives back: the message of the
// exception it raised, else "no error". The child's limits and mounts go
// with it.
QString messageOfChild(const std::function<void()>& work)
{
  int channel[2];
  if (pipe(channel) != 0)
    return QStringLiteral("no pipe");
  const pid_t child = fork();
  if (child < 0)
    return QStringLiteral("no child");
  if (child == 0) {
    close(channel[0]);
    QByteArray message("no error");
    try {
      work();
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return QStringLiteral("the child failed");
  return QString::fromUtf8(received);
}

// Pages to fill a file with: those of a report, and one with a picture of
// noise that takes more room written than the file's buffer holds.
QList<QorPageData> fillingPages()
{
  QorPageDocument pages = drawReport(QString(), 6);
  QImage noise(120, 120, QImage::Format_RGB32);
  quint32 seed = 1;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
  QorPageCanvas canvas;
  canvas.stretchDraw(noise, QRectF(20, 20, 60, 60));
  pages.pages.insert(2, canvas.document().pages.first());
  return pages.pages;
}

// Appends the pages to the file again and again, until a write fails.
void fillPageFile(QorPageFile& file, const QList<QorPageData>& pages)
{
  for (int round = 0; round < 2000; ++round)
    for (const QorPageData& page : pages)
      file.append(page);
}

void expectCauseAndFolder(const QString& message, const QString& folder, int error)
{
  EXPECT_TRUE(message.startsWith(QStringLiteral("Страниците не могат да бъдат записани"))) << message.toStdString();
  EXPECT_TRUE(message.contains(folder)) << message.toStdString();
  // The cause in the user's language, as the database writes say it.
  const QString cause = error == ENOSPC ? QStringLiteral("дискът е пълен (освободете място на диска и опитайте отново)")
                                        : QStringLiteral("файлът надхвърля най-големия позволен размер");
  EXPECT_TRUE(message.endsWith(QStringLiteral(": ") + cause)) << message.toStdString();
}

// A page file that cannot grow (here a file size limit in a child process)
// names the cause and the folder, never an unknown error.
TEST(QorPageFile, AWriteThatFailsNamesTheCauseAndTheFolder)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-full"));
  const QString message = messageOfChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    QorPageFile file(folder);
    fillPageFile(file, fillingPages());
  });
  expectCauseAndFolder(message, folder, EFBIG);
}

// A full file system at every free size from one block of 4 KB to 320 KB,
// and at 512 KB and 1 MB: the device takes part of a page, then no more,
// within a page's writing or at its end, wherever the free room ends. The
// cause named is that of the write that failed. As root the child mounts a
// small file system of its own (gone with the child); elsewhere the file's
// writer takes the free bytes and then reports the full device as the
// system does.
TEST(QorPageFile, AFullFileSystemIsNamedAsTheCauseAtEveryFreeSize)
{
  QList<qint64> sizes;
  for (qint64 free = 4096; free <= 320 * 1024; free += 4096)
    sizes << free;
  sizes << 512 * 1024 << 1024 * 1024;
  const QList<QorPageData> pages = fillingPages();
  for (const qint64 free : sizes) {
    SCOPED_TRACE(free);
    const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-nospace"));
    const QString message = messageOfChild([&] {
      const QByteArray options = "size=" + QByteArray::number(free) + ",mode=0700";
      const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                           mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
      QorPageFile::Writer writer;
      if (!mounted) {
        writer = [left = free](int fd, const char* data, qint64 size, qint64 offset) mutable -> qint64 {
          if (left == 0) {
            errno = ENOSPC;
            return -1;
          }
          const qint64 taken = pwrite(fd, data, static_cast<size_t>(std::min(size, left)), offset);
          if (taken > 0)
            left -= taken;
          return taken;
        };
      }
      QorPageFile file(folder, writer);
      fillPageFile(file, pages);
    });
    expectCauseAndFolder(message, folder, ENOSPC);
  }
}

// A read-only disk under the folder is named as the cause when the file is
// made. As root the child mounts a read-only file system of its own there;
// elsewhere the folder without the right to write stands in for it.
TEST(QorPageFile, AReadOnlyDiskIsNamedAsTheCause)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("page-file-read-only"));
  const QString message = messageOfChild([&] {
    const bool mounted = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted)
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QorPageFile file(folder);
    throw std::runtime_error(mounted ? "read-only" : "no right");
  });
  const QString cause = geteuid() == 0 ? QStringLiteral("дискът е само за четене (запишете на друго място)")
                                       : QStringLiteral("няма права за достъп до файла или папката");
  EXPECT_EQ(message, QStringLiteral("Не може да бъде създаден временен файл за страниците в \"%1\": %2").arg(folder, cause));
}

} // namespace QorPageFileTest
