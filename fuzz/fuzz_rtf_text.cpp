// The text editors' RTF reader: any bytes read into a document; a document
// read is written again, and what the writer gives is read back.
#include "FuzzSupport.h"
#include "RtfText.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  QTextDocument document;
  if (!RtfToDocument(FuzzSupport::bytes(data, size), document))
    return 0;
  const QByteArray written = DocumentToRtf(document);
  QTextDocument again;
  if (!RtfToDocument(written, again))
    __builtin_trap(); // the writer's own RTF must read back
  return 0;
}
