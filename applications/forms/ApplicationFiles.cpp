/*
 * Writes one stored application document to an XML file and reads one back, with or without a file
 * dialog. Both directions go through QorXmlNode::parse, so a text that does not parse is refused
 * before a file is written or a string is returned. A cancelled dialog gives false, while failures
 * are raised as EQorException and left to the caller.
 */
#include "ApplicationFiles.h"

#include "GlobalUFiles.h"
#include "GlobalUXml.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SystemErrorText.h"

#include <QFile>

#include <cerrno>

QString ApplicationFileProposedName(int appNo, const QDateTime& now)
{
  return QStringLiteral("Pril%1_%2").arg(appNo).arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

void WriteApplicationFile(const QString& fileName, const QString& xml)
{
  QString error;
  // Parsed before the file is touched, so a bad text leaves an existing file as it was.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(xml)), &error);
  if (!root)
    throw EQorException(QStringLiteral("Приложението не е правилен XML документ: %1").arg(error));
  const QByteArray bytes = root->toDocument(true);
  const QString failure = WriteFileReplacing(fileName, bytes);
  if (!failure.isEmpty())
    throw EQorException(failure);
}

QString ReadApplicationFile(const QString& fileName)
{
  QFile file(fileName);
  // Cleared first, so that the errno handed to FileErrorText is not left over from an earlier
  // call.
  errno = 0;
  if (!file.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Файлът „%1“ не може да бъде отворен.").arg(fileName),
                        FileErrorText(file, errno));
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(file.readAll(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Файлът „%1“ не е правилен XML документ: %2").arg(fileName, error));
  return root->toString(true);
}

bool SaveApplicationToFile(int appNo, const QString& xml)
{
  TQorSaveDialog dialog;
  dialog.setNameFilter(QStringLiteral("XML (*.xml)"));
  dialog.setDefaultSuffix(QStringLiteral("xml"));
  dialog.selectFile(ApplicationFileProposedName(appNo, QDateTime::currentDateTime()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  WriteApplicationFile(dialog.selectedFiles().constFirst(), xml);
  return true;
}

bool LoadApplicationFromFile(QString& xml)
{
  // Cleared ahead of the dialog, so a failed load leaves empty text as well and not the former
  // document.
  xml.clear();
  TQorOpenDialog dialog;
  dialog.setNameFilter(QStringLiteral("XML (*.xml)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  xml = ReadApplicationFile(dialog.selectedFiles().constFirst());
  return true;
}
