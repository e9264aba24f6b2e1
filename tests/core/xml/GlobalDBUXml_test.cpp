/*
 * Checks three linked services: datasets written to XML and read back, zlib compression of
 * streams, and blob fields filled from files and saved to them. The XML tests build a MemDataSet,
 * pass it through text or a QorXmlNode and compare fields, Nulls and reported losses. A blob field
 * holds its file's content compressed, so the file tests go through DecompressBytes to compare it
 * with the original bytes. Loading needs a record being inserted or edited. QuietProcessing and
 * CompressionProgressHandler are shared by the process, so the tests that set them put them back.
 */
#include "CompressedZeros.h"
#include "GlobalDBUXml.h"
#include "GlobalUCompression.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "SystemErrorText.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include <sys/stat.h>

namespace {

// Drives both the fields made by defineAll and the values checked in the round trip. A type added
// here also needs a case in sample, or its value would be Null and the comparison would prove
// nothing.
const FieldType kAllTypes[] = {
    FieldType::String,  FieldType::WideString, FieldType::SmallInt, FieldType::Word,     FieldType::Integer,
    FieldType::LargeInt, FieldType::AutoInc,   FieldType::Boolean,  FieldType::Float,    FieldType::Currency,
    FieldType::BCD,     FieldType::Date,       FieldType::Time,     FieldType::DateTime, FieldType::Blob,
    FieldType::Graphic, FieldType::Memo,       FieldType::WideMemo,
};

void defineAll(DataSet& ds)
{
  // Leaves out the first letter of the type name, so the integer field is called IntegerField, the
  // name the tests look up.
  for (FieldType t : kAllTypes)
    ds.addField(fieldTypeName(t).mid(1), t, 30);
}

// Values are picked to break a careless conversion: quotes, angle brackets and an ampersand that
// XML has to escape, a Word above the signed 16-bit limit of 32767, a LargeInt beyond 32 bits, and
// texts with line breaks.
QVariant sample(FieldType t)
{
  switch (t) {
  case FieldType::String: return QStringLiteral("a \"q\" <b>");
  case FieldType::WideString: return QStringLiteral("Кирилица & ü");
  case FieldType::SmallInt: return -12;
  case FieldType::Word: return 65000;
  case FieldType::Integer: return 2000000000;
  case FieldType::LargeInt: return qlonglong(9000000000000LL);
  case FieldType::AutoInc: return 7;
  case FieldType::Boolean: return true;
  case FieldType::Float: return 0.1 + 0.25;
  case FieldType::Currency: return 1234.56;
  case FieldType::BCD: return -0.01;
  case FieldType::Date: return QDate(1899, 12, 30); // the zero date is a real value
  case FieldType::Time: return QTime(8, 5, 9);
  case FieldType::DateTime: return QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9), Qt::UTC); // the wall-clock form
  case FieldType::Blob: case FieldType::Graphic: return QByteArray("\x01\x02", 2);
  case FieldType::Memo: return QStringLiteral("line1\r\nline2");
  case FieldType::WideMemo: return QStringLiteral("ред 1\nред 2");
  }
  return QVariant();
}

// The first record has a value in every field, the second only in IntegerField, so that a Null can
// be told from a zero or an empty text after reading.
TEST(DataSetXml, EveryTypeRoundTripsIncludingNull)
{
  MemDataSet src;
  defineAll(src);
  src.open();
  src.append();
  for (int i = 0; i < src.fieldCount(); ++i)
    src.field(i)->setValue(sample(src.field(i)->dataType()));
  src.post();
  src.append();
  src.fieldByName(QStringLiteral("IntegerField"))->setAsInteger(1); // the rest stays Null
  src.post();

  const QString xml = DataSetToXML(src, QString());
  MemDataSet dst;
  defineAll(dst);
  // Only the fields of dst are defined beforehand; the call opens the dataset itself and fills in
  // the records.
  const XmlDroppedValues dropped = XMLToDataSet(dst, xml);
  EXPECT_TRUE(dropped.isEmpty());
  ASSERT_EQ(dst.recordCount(), 2);
  dst.first();
  for (int i = 0; i < dst.fieldCount(); ++i) {
    const Field* f = dst.field(i);
    // Blob types are left out when the XML is written, so they come back as Null and are not
    // counted among the dropped values, which stay empty above.
    if (isBlobType(f->dataType())) {
      EXPECT_TRUE(f->isNull()) << "blobs are not written";
      continue;
    }
    EXPECT_EQ(f->value(), sample(f->dataType())) << f->fieldName().toStdString();
  }
  dst.next();
  for (int i = 0; i < dst.fieldCount(); ++i) {
    if (dst.field(i)->fieldName() != QLatin1String("IntegerField")) {
      EXPECT_TRUE(dst.field(i)->isNull()) << "Null stays Null: " << dst.field(i)->fieldName().toStdString();
    }
  }
  // A Null field writes no attribute at all, so the second row carries just the one that was set.
  // The number in the tag is the record's position.
  EXPECT_TRUE(xml.contains(QStringLiteral("<Row2 IntegerField=\"1\"/>"))) << xml.toStdString();
}

// Fixes the written form: default and given root names, one numbered element for each record, and
// dates as day.month.year.
TEST(DataSetXml, WritesDatesAndRowsAsExpected)
{
  MemDataSet ds;
  Field* dt = ds.addField(QStringLiteral("When"), FieldType::DateTime);
  Field* d = ds.addField(QStringLiteral("Day"), FieldType::Date);
  ds.addField(QStringLiteral("Pic"), FieldType::Blob);
  // A dataset that is not open gives an empty root and no error, the same as an open one without
  // records.
  EXPECT_EQ(DataSetToXML(ds, QString()).trimmed(), QStringLiteral("<DataSet/>"));
  ds.open();
  EXPECT_EQ(DataSetToXML(ds, QStringLiteral("Root")).trimmed(), QStringLiteral("<Root/>"));
  ds.append();
  // Midnight is written without a time part, as "01.03.2024", while 08:05:09 in the next record
  // adds it.
  dt->setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
  ds.post();
  ds.append();
  dt->setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9)));
  d->setAsDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
  ds.post();
  // Moves to record 1 so that the last check can tell a kept position from one left at the end by
  // the writer.
  ds.first();
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(DataSetToXML(ds, QString())));
  const QDomElement row1 = doc.documentElement().firstChildElement();
  EXPECT_EQ(row1.tagName(), QStringLiteral("Row1"));
  EXPECT_EQ(row1.attribute(QStringLiteral("When")), QStringLiteral("01.03.2024"));
  EXPECT_FALSE(row1.hasAttribute(QStringLiteral("Day"))) << "a Null date writes no attribute";
  EXPECT_FALSE(row1.hasAttribute(QStringLiteral("Pic")));
  const QDomElement row2 = row1.nextSiblingElement();
  EXPECT_EQ(row2.tagName(), QStringLiteral("Row2"));
  EXPECT_EQ(row2.attribute(QStringLiteral("When")), QStringLiteral("01.03.2024 08:05:09"));
  EXPECT_EQ(row2.attribute(QStringLiteral("Day")), QStringLiteral("31.12.2024"));
  EXPECT_EQ(ds.recNo(), 1) << "the writer keeps the position";
}

// Rows are taken by position, whatever their tag names, and records are counted from 1 in the
// report. 31.02.2024 is no real date and "x1" no number, so both are reported and become Null. An
// attribute that is simply missing is Null too, but is not reported.
TEST(DataSetXml, UnreadableValuesBecomeNullAndAreReported)
{
  MemDataSet ds;
  Field* n = ds.addField(QStringLiteral("N"), FieldType::Integer);
  Field* d = ds.addField(QStringLiteral("D"), FieldType::Date);
  Field* s = ds.addField(QStringLiteral("S"), FieldType::WideString, 10);
  const XmlDroppedValues dropped =
      XMLToDataSet(ds, QStringLiteral("<X><A N=\"5\" D=\"31.02.2024\"/><B N=\"x1\" S=\"\"/></X>"));
  ASSERT_EQ(ds.recordCount(), 2);
  ASSERT_EQ(dropped.size(), 2);
  EXPECT_EQ(dropped[0].record, 1);
  EXPECT_EQ(dropped[0].fieldName, QStringLiteral("D"));
  EXPECT_EQ(dropped[0].text, QStringLiteral("31.02.2024"));
  EXPECT_EQ(dropped[1].record, 2);
  EXPECT_EQ(dropped[1].fieldName, QStringLiteral("N"));
  ds.first();
  EXPECT_EQ(n->asInteger(), 5);
  EXPECT_TRUE(d->isNull());
  EXPECT_TRUE(s->isNull()) << "missing attribute";
  ds.next();
  EXPECT_TRUE(n->isNull());
  EXPECT_FALSE(s->isNull()) << "empty attribute is empty text";
  // Text that is not well-formed XML is an exception, unlike a single unreadable value.
  EXPECT_THROW(XMLToDataSet(ds, QStringLiteral("<X><broken")), EQorException);
}

TEST(DataSetXml, ReadOnlyFieldShowsTheErrorAndGoesOn)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("A"), FieldType::Integer);
  Field* b = ds.addField(QStringLiteral("B"), FieldType::Integer);
  a->readOnly = true;
  a->setDisplayLabel(QStringLiteral("Поле А"));
  // With this set, the message is put in QuietProcessingMessage, where the test can read it. Both
  // are cleared afterwards, or later tests would run in this mode or find this text.
  QuietProcessing = true;
  XMLToDataSet(ds, QStringLiteral("<X><R A=\"1\" B=\"2\"/></X>"));
  QuietProcessing = false;
  // The message names the field by its display label, not by its name A. B comes after A in the
  // same row and still gets its 2.
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при попълване на стойност в поле \"Поле А\"!")));
  QuietProcessingMessage.clear();
  ds.first();
  EXPECT_TRUE(a->isNull());
  EXPECT_EQ(b->asInteger(), 2);
}

TEST(DataSetXml, StructureRoundTripAndMissingStructure)
{
  MemDataSet src;
  Field* a = src.addField(QStringLiteral("Amount"), FieldType::Currency);
  a->setDisplayLabel(QStringLiteral("Сума"));
  a->displayFormat = QStringLiteral("#,##0.00");
  a->visible = false;
  Field* n = src.addField(QStringLiteral("Name"), FieldType::WideString, 33);
  n->setDisplayWidth(12);
  src.open();
  src.append();
  a->setAsFloat(5.5);
  n->setAsString(QStringLiteral("x"));
  src.post();
  QorXmlNode root(QStringLiteral("P"));
  // The last argument asks for the Structure element, which goes in before the rows.
  DataSetToIXMLNode(src, root, true);
  EXPECT_EQ(root.firstChildElement()->name(), QStringLiteral("Structure"));
  EXPECT_EQ(root.firstChildElement()->firstChildElement()->attribute(QStringLiteral("ClassIndex")),
            QStringLiteral("TCurrencyField"));

  MemDataSet dst;
  // dst has no fields of its own here; they are made from Structure, with type, label, format,
  // visibility, size and width. Structure itself is not read as a row, so one record comes out.
  IXMLNodeToDataSet(dst, root, true);
  ASSERT_EQ(dst.fieldCount(), 2);
  const Field* da = dst.fieldByName(QStringLiteral("Amount"));
  EXPECT_EQ(da->dataType(), FieldType::Currency);
  EXPECT_EQ(da->displayLabel(), QStringLiteral("Сума"));
  EXPECT_EQ(da->displayFormat, QStringLiteral("#,##0.00"));
  EXPECT_FALSE(da->visible);
  EXPECT_EQ(dst.fieldByName(QStringLiteral("Name"))->size(), 33);
  EXPECT_EQ(dst.fieldByName(QStringLiteral("Name"))->displayWidth(), 12);
  ASSERT_EQ(dst.recordCount(), 1);
  EXPECT_DOUBLE_EQ(da->asFloat(), 5.5);

  // A node without Structure is refused when the structure is asked for, even though dst already
  // has fields from the call above.
  QorXmlNode bare(QStringLiteral("Q"));
  try {
    IXMLNodeToDataSet(dst, bare, true);
    FAIL() << "no exception";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Не е открита информарация на структурата на таблицата."));
  }
}

// Editing changes the current record in place from the first child only, so A becomes 9 and not 8.
// A field without an attribute keeps its value, where XMLToDataSet would give Null, and an
// attribute without a field is ignored. The change is posted, as the Browse state shows.
TEST(DataSetXml, EditFromFirstChild)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("A"), FieldType::Integer);
  Field* b = ds.addField(QStringLiteral("B"), FieldType::WideString, 5);
  ds.open();
  ds.append();
  a->setAsInteger(1);
  b->setAsString(QStringLiteral("keep"));
  ds.post();
  const std::unique_ptr<QorXmlNode> doc = QorXmlNode::parse(QStringLiteral("<P><R A=\"9\" Other=\"1\"/><R A=\"8\"/></P>"));
  ASSERT_TRUE(doc);
  IXMLNodeToDataSetForEdit(ds, *doc);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(a->asInteger(), 9);
  EXPECT_EQ(b->asString(), QStringLiteral("keep"));
  EXPECT_EQ(ds.recordCount(), 1);
}

// The fixed seed gives the same bytes for the same size in every call, and tests rely on this when
// they call it again for the expected content. One byte in three is random and the rest are 'a',
// so the data shrinks but not to almost nothing.
QByteArray noise(int size)
{
  QByteArray b(size, '\0');
  QRandomGenerator gen(7);
  for (int i = 0; i < size; ++i)
    b[i] = char(i % 3 == 0 ? gen.bounded(256) : 'a');
  return b;
}

TEST(Compression, RoundTripAndRate)
{
  const QByteArray data = noise(100000);
  QByteArray copy = data;
  QBuffer src(&copy);
  src.open(QIODevice::ReadOnly);
  QByteArray packed;
  QBuffer dst(&packed);
  dst.open(QIODevice::WriteOnly);
  const float rate = CompressStream(src, dst);
  EXPECT_GT(rate, 0);
  // The rate is the percentage saved: 100000 bytes packed into 40000 would give 60. The tolerance
  // is for the float result.
  EXPECT_NEAR(rate, (1.0 - double(packed.size()) / data.size()) * 100, 0.01);
  EXPECT_EQ(quint8(packed[0]), 0x78) << "zlib header";
  EXPECT_EQ(DecompressBytes(packed), data);
  // Half a stream has to be refused; returning the part that could be unpacked would pass off cut
  // data as whole.
  QByteArray broken = packed.left(packed.size() / 2);
  EXPECT_THROW(DecompressBytes(broken), EQorException);
}

TEST(Compression, ProgressFromThreeMegabytesAndStopLeavesNothing)
{
  // 3145728 is 3 * 1024 * 1024, the first size at which progress is reported; one byte less
  // reports nothing.
  for (const auto& [size, shown] : {std::pair{3145727, false}, std::pair{3145728, true}}) {
    QByteArray data(size, 'x');
    QBuffer src(&data);
    src.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    TQorCompressionStream s;
    int calls = 0;
    // Counts the call and returns true, which lets the compression go on.
    s.progressHandler = [&](int) { return ++calls > 0; };
    s.CompressStream(src, dst);
    EXPECT_EQ(s.progressShown(), shown) << size;
    EXPECT_EQ(calls > 0, shown) << size;
  }
  QByteArray data = noise(4 * 1024 * 1024);
  QBuffer src(&data);
  src.open(QIODevice::ReadOnly);
  // The buffer is opened for appending with content in it, so even a partial write before the stop
  // would be seen behind "before".
  QByteArray out("before");
  QBuffer dst(&out);
  dst.open(QIODevice::WriteOnly | QIODevice::Append);
  TQorCompressionStream s;
  // Returns false from 30 percent on, which stops the work with EAbortQor.
  s.progressHandler = [](int percent) { return percent < 30; };
  EXPECT_THROW(s.CompressStream(src, dst), EAbortQor);
  EXPECT_EQ(out, QByteArray("before")) << "a stopped compression writes nothing";
}

// A stored file that would inflate past the bound is refused before any
// file is written. The bound is the one the save is given, here kBound so
// that the blob is quick to make and inflate; the program's own is
// MaxInflatedSize (512 MB), named by the refusal of a save given none.
TEST(BlobFiles, ABlobThatExpandsPastTheBoundWritesNoFile)
{
  // 8 MB. The blob below unpacks to one and a half times this, 12 MB, so it passes the bound
  // clearly while its packed form stays small.
  constexpr qint64 kBound = 8LL << 20;
  EXPECT_EQ(InflatedTooLargeMessage(),
            QString::fromUtf8("Грешка при декомпресиране: данните са по-големи от 512 MB и не са приети."));
  const QString out = TestSupport::newTempFolder() + QStringLiteral("/out.bin");
  MemDataSet ds;
  Field* blob = ds.addField(QStringLiteral("Data"), FieldType::Blob);
  ds.open();
  ds.append();
  blob->setAsBytes(TestSupport::CompressedZeros(kBound * 3 / 2));
  ds.post();
  const TestSupport::LimitedRun run = TestSupport::runLimited(1500LL << 20, 60, [&] {
    QString said;
    try {
      SaveBlobFieldToFile(*blob, out, kBound);
    } catch (const EQorException& e) {
      said = e.message();
    }
    // The function hands back a single byte array, so the message and whether a file exists are
    // joined into one text and compared together.
    return (said + (QFile::exists(out) ? QStringLiteral("|written") : QStringLiteral("|none"))).toUtf8();
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(QString::fromUtf8(run.output),
            QString::fromUtf8("Грешка при декомпресиране: данните са по-големи от 8 MB и не са приети.|none"));
}

// Goes through loading, saving and the refusals on one field, so the order counts: the Null blob
// is saved first, the load happens while the record is being inserted, and the refused load comes
// after post.
TEST(BlobFiles, LoadSaveAndStoppedLoadKeepsTheField)
{
  const QString dir = TestSupport::newTempFolder();
  const QString in = dir + QStringLiteral("/in.bin"), out = dir + QStringLiteral("/out.bin");
  QFile f(in);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(noise(5000));
  f.close();
  MemDataSet ds;
  Field* blob = ds.addField(QStringLiteral("Data"), FieldType::Blob);
  ds.open();
  ds.append();
  SaveBlobFieldToFile(*blob, out);
  EXPECT_FALSE(QFile::exists(out)) << "a Null blob makes no file";
  LoadBlobFieldFromFile(*blob, in);
  ds.post();
  EXPECT_EQ(DecompressBytes(blob->asBytes()), noise(5000));
  SaveBlobFieldToFile(*blob, out);
  QFile o(out);
  ASSERT_TRUE(o.open(QIODevice::ReadOnly));
  EXPECT_EQ(o.readAll(), noise(5000));
  EXPECT_THROW(LoadBlobFieldFromFile(*blob, in), EQorException) << "browse state";
  // A link planted at the name is refused and its target keeps its bytes.
  const QString link = dir + QStringLiteral("/link.bin"), victim = dir + QStringLiteral("/victim.bin");
  {
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
  }
  ASSERT_TRUE(QFile::link(victim, link));
  EXPECT_THROW(SaveBlobFieldToFile(*blob, link), EQorException);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("keep")) << "the link's target";
  EXPECT_THROW(LoadBlobFieldFromFile(*blob, dir + QStringLiteral("/missing")), EQorException);

  // A stopped load leaves the field's former content.
  const QByteArray before = blob->asBytes();
  // Opening for writing empties the file, and 3145728 bytes is the size from which progress is
  // reported. A smaller file would not call the handler and so could not be stopped.
  QFile big(in);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  big.write(noise(3145728));
  big.close();
  CompressionProgressHandler = [](int) { return false; };
  // The record must be in edit again, or the load would be refused for its state before any
  // compression began.
  ds.edit();
  EXPECT_THROW(LoadBlobFieldFromFileExt(*blob, in, true), EAbortQor);
  // The handler is shared by the process; left in place it would stop every later compression
  // large enough to report progress.
  CompressionProgressHandler = nullptr;
  EXPECT_EQ(blob->asBytes(), before);
  ds.cancel();
}

// A file that cannot be attached says why in Bulgarian: a missing file, a
// folder in its place and a file that cannot be read, each by its own
// cause; the field keeps its value.
TEST(BlobFiles, AFileThatCannotBeAttachedSaysWhyInBulgarian)
{
  const QString dir = TestSupport::newTempFolder();
  // The process's own memory read from its start is a file that opens and
  // cannot be read.
  const struct {
    QString path;
    const char* message;
    // The system error expected behind the message. The message tells opening from reading, and
    // the details give the cause, so a folder and a missing file share a text but differ here.
    int cause;
  } cases[] = {{dir + QStringLiteral("/липсва.bin"), "Файлът \"%1\" не може да бъде отворен.", ENOENT},
               {dir, "Файлът \"%1\" не може да бъде отворен.", EISDIR},
               {QStringLiteral("/proc/self/mem"), "Файлът \"%1\" не може да бъде прочетен.", EIO}};
  MemDataSet ds;
  Field* blob = ds.addField(QStringLiteral("Data"), FieldType::Blob);
  ds.open();
  ds.append();
  // Set directly and not through a load, so it is the plain bytes that must still be there after
  // each refusal.
  blob->setAsBytes("kept");
  for (const auto& c : cases) {
    try {
      LoadBlobFieldFromFileExt(*blob, c.path, false);
      ADD_FAILURE() << "attached " << c.path.toStdString();
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message).arg(c.path));
      EXPECT_EQ(e.details(), SystemErrorText(c.cause)) << c.path.toStdString();
    }
    EXPECT_EQ(blob->asBytes(), QByteArray("kept"));
  }
}

// The files a user ordinarily attaches are taken whole: a regular file, an
// empty one, a file of the system that claims no size and yet holds text,
// and a named pipe another program writes more than one pipe's fill into.
TEST(BlobFiles, OrdinaryFilesAreAttachedWhole)
{
  const QString dir = TestSupport::newTempFolder();
  // The file is closed when f goes out of scope at the return, so the content is on disk before
  // the path is used.
  const auto written = [&dir](const QString& name, const QByteArray& bytes) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  };
  QFile version(QStringLiteral("/proc/version"));
  ASSERT_TRUE(version.open(QIODevice::ReadOnly));
  // Read beforehand as the expected content, since this text depends on the machine.
  const QByteArray systemText = version.readAll();
  ASSERT_FALSE(systemText.isEmpty());
  const QString pipe = dir + QStringLiteral("/канал");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // More than the 65536 bytes a Linux pipe holds by default, so the writer has to wait for the
  // loader to take data out.
  const QByteArray piped = noise(300000);
  const struct {
    QString path;
    QByteArray content;
  } cases[] = {{written(QStringLiteral("файл.bin"), noise(5000)), noise(5000)},
               {written(QStringLiteral("празен.bin"), QByteArray()), QByteArray()},
               {QStringLiteral("/proc/version"), systemText},
               {pipe, piped}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    std::thread writer;
    if (c.path == pipe) {
      // Opening a pipe for writing waits until someone opens it for reading, so the writer needs
      // its own thread; in this one it would block before the load began.
      writer = std::thread([&] {
        QFile out(pipe);
        if (!out.open(QIODevice::WriteOnly))
          return;
        // 43 pieces, the last of 6000 bytes. The pauses let the loader find the pipe empty before
        // the end, which must not be taken for the end of the data; that comes when out is closed.
        for (qsizetype at = 0; at < piped.size(); at += 7000) {
          out.write(piped.mid(at, 7000));
          out.flush();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    MemDataSet ds;
    Field* blob = ds.addField(QStringLiteral("Data"), FieldType::Blob);
    ds.open();
    ds.append();
    // An exception is caught here so that the join below is still reached; destroying a thread
    // that was not joined would end the whole program.
    EXPECT_NO_THROW(LoadBlobFieldFromFile(*blob, c.path));
    if (writer.joinable())
      writer.join();
    EXPECT_EQ(DecompressBytes(blob->asBytes()), c.content);
  }
}

} // namespace
