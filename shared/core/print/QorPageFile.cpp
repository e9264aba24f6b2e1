// The page file of long runs and the page access of QorPageDocument.
#include "QorPage.h"

#include "QorException.h"
#include "SystemErrorText.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <unistd.h>

namespace Internal::QorPageFileImpl {

// The stream's format: fixed, so a page reads back as it was written.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_0;

void writeTo(QDataStream& s, const QorPageFont& f)
{
  s << f.family << f.size << f.bold << f.italic << f.underline << f.strikeOut << f.color;
}

void readFrom(QDataStream& s, QorPageFont& f)
{
  s >> f.family >> f.size >> f.bold >> f.italic >> f.underline >> f.strikeOut >> f.color;
}

void writeTo(QDataStream& s, const QorPagePen& p)
{
  s << p.color << qint32(p.style) << qint32(p.width) << qint32(p.mode) << p.insideFrame;
}

void readFrom(QDataStream& s, QorPagePen& p)
{
  qint32 style = 0, width = 0, mode = 0;
  s >> p.color >> style >> width >> mode >> p.insideFrame;
  p.style = Qt::PenStyle(style);
  p.width = width;
  p.mode = mode;
}

void writeTo(QDataStream& s, const QorPageOp& op)
{
  s << qint32(op.kind) << op.text << qint32(op.align) << op.x << op.y << op.width() << op.left() << op.advance();
  writeTo(s, op.font());
  s << op.x2() << op.y2();
  writeTo(s, op.pen());
  s << op.rect() << op.brush().color << qint32(op.brush().style) << qint32(op.shade()) << op.shadeColor();
  for (const auto& side : op.sides()) {
    s << side.has_value();
    if (side)
      writeTo(s, *side);
  }
  s << op.image() << op.radiusX() << op.radiusY();
}

// An operation as it was written; its style part is the one before's when
// they are alike, so a page read back keeps the sharing it had.
void readFrom(QDataStream& s, QorPageOp& op, const QorPageOp* before)
{
  qint32 kind = 0, align = 0, brushStyle = 0, shade = 0;
  double width = 0, left = 0, advance = 0, x2 = 0, y2 = 0;
  QRectF rect;
  QSharedDataPointer<QorPageOp::Style> style(new QorPageOp::Style);
  // The left end follows from the anchor and the advance.
  s >> kind >> op.text >> align >> op.x >> op.y >> width >> left >> advance;
  op.kind = QorPageOp::Kind(kind);
  op.align = QorTextAlign(align);
  readFrom(s, style->font);
  s >> x2 >> y2;
  readFrom(s, style->pen);
  s >> rect >> style->brush.color >> brushStyle >> shade >> style->shadeColor;
  style->brush.style = Qt::BrushStyle(brushStyle);
  style->shade = shade;
  for (auto& side : style->sides) {
    bool has = false;
    s >> has;
    side.reset();
    if (has) {
      QorPagePen pen;
      readFrom(s, pen);
      side = pen;
    }
  }
  s >> style->image >> style->radiusX >> style->radiusY;
  switch (op.kind) {
  case QorPageOp::Kind::Text:
    op.setWidth(width);
    op.setAdvance(advance);
    break;
  case QorPageOp::Kind::Line:
    op.setEnd(x2, y2);
    break;
  default:
    op.setRect(rect);
    break;
  }
  const QorPageOp::Style& read = *style.constData();
  if (before) {
    const QorPageOp::Style& last = before->style();
    if (last.font == read.font && last.pen == read.pen && last.brush == read.brush && last.shade == read.shade &&
        last.shadeColor == read.shadeColor && last.sides == read.sides && last.radiusX == read.radiusX &&
        last.radiusY == read.radiusY && last.image.cacheKey() == read.image.cacheKey()) {
      op.setStyle(before->sharedStyle());
      return;
    }
  }
  op.setStyle(style);
}

qint64 writeAt(int fd, const char* data, qint64 size, qint64 offset)
{
  return ::pwrite(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
}

} // namespace Internal::QorPageFileImpl

int QorPageDocument::pageCount() const { return (file ? file->count() : 0) + static_cast<int>(pages.size()); }

const QorPageData* QorPageDocument::pageAt(int index, QorPageData& buffer) const
{
  const int inFile = file ? file->count() : 0;
  if (index < 0 || index >= pageCount())
    return nullptr;
  if (index >= inFile)
    return &pages.at(index - inFile);
  buffer = file->read(index);
  return &buffer;
}

QSizeF QorPageDocument::pageSize(int index) const
{
  const int inFile = file ? file->count() : 0;
  if (index < inFile)
    return file->size(index);
  return pages.at(index - inFile).size;
}

QorPageFile::QorPageFile(const QString& folder, Writer writer)
    : file_(std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("Rvtmp_XXXXXX.tmp")))),
      writer_(writer ? std::move(writer) : Writer(Internal::QorPageFileImpl::writeAt))
{
  // QTemporaryFile makes the file anew under a unique name, for the owner
  // alone, and removes it when it goes.
  if (!file_->open())
    throw EQorException(QStringLiteral("Не може да бъде създаден временен файл за страниците в \"%1\": %2")
                            .arg(folder, SystemErrorText(errno)));
}

QorPageFile::~QorPageFile() = default;

void QorPageFile::append(const QorPageData& page)
{
  using namespace Internal::QorPageFileImpl;
  // The page is made in memory and written past the last one straight to
  // the file, without a buffer of the file's own: the cause of a failure (a
  // full disk, a size limit) is the error of the write that failed, taken
  // when it fails. A device that takes part of the bytes is given the rest,
  // so that a full one says so on the next write.
  QByteArray bytes;
  {
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(kVersion);
    s << page.size << page.margins << page.scaleX << page.scaleY << qint32(page.ops.size());
    for (const QorPageOp& op : page.ops)
      writeTo(s, op);
  }
  const int fd = file_->handle();
  for (qint64 done = 0; done < bytes.size();) {
    const qint64 written = writer_(fd, bytes.constData() + done, bytes.size() - done, end_ + done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      throw EQorException(QStringLiteral("Страниците не могат да бъдат записани във временния файл в \"%1\": %2")
                              .arg(QDir::toNativeSeparators(QFileInfo(file_->fileTemplate()).absolutePath()),
                                   SystemErrorText(error)));
    }
    done += written;
  }
  offsets_.append(end_);
  sizes_.append(page.size);
  end_ += bytes.size();
}

QorPageData QorPageFile::read(int index) const
{
  using namespace Internal::QorPageFileImpl;
  QorPageData page;
  errno = 0;
  if (!file_->flush() || !file_->seek(offsets_.at(index)))
    throw EQorException(
        QStringLiteral("Страница %1 не може да бъде прочетена: %2").arg(index + 1).arg(SystemErrorText(errno ? errno : EIO)));
  QDataStream s(file_.get());
  s.setVersion(kVersion);
  qint32 count = 0;
  s >> page.size >> page.margins >> page.scaleX >> page.scaleY >> count;
  if (count < 0 || s.status() != QDataStream::Ok)
    throw EQorException(QStringLiteral("Страница %1 не може да бъде прочетена.").arg(index + 1));
  page.ops.resize(count);
  for (qsizetype i = 0; i < page.ops.size(); ++i)
    readFrom(s, page.ops[i], i > 0 ? &page.ops[i - 1] : nullptr);
  if (s.status() != QDataStream::Ok)
    throw EQorException(QStringLiteral("Страница %1 не може да бъде прочетена.").arg(index + 1));
  return page;
}

void QorPageCanvas::keepPagesInFile(const QString& folder)
{
  if (!document_.file)
    document_.file = std::make_shared<QorPageFile>(folder);
  while (document_.pages.size() > 1) {
    document_.file->append(document_.pages.first());
    document_.pages.removeFirst();
  }
}
