/*
 * Loads files just under and exactly at the size limit into a blob field and watches whether the
 * progress window appears. A wrapper around the installed progress handler looks for the window
 * during the load; afterwards the blob must unpack to the original size and no such window may
 * stay visible.
 */
#include "GlobalDBUXml.h"
#include "GlobalUCompression.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Loading a file into a blob with progress shows the window "Компресиране"
// from 3 MB on, not below.
TEST(CompressionProgress, WindowFromThreeMegabytes)
{
  ASSERT_NE(DefaultCompressionProgress, nullptr) << "the window is installed when the library loads";
  const auto installed = DefaultCompressionProgress;
  struct Case {
    qint64 size;
    bool window;
  };
  // 3 * 1024 * 1024 is 3145728, so the first case is one byte short of the limit.
  for (const Case c : {Case{3145727, false}, Case{3145728, true}}) {
    SCOPED_TRACE(c.size);
    bool shown = false;
    CompressionProgressHandler = [&](int percent) {
      const bool goOn = installed(percent);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TIndForm*>(w) && w->isVisible() && w->windowTitle() == QStringLiteral("Компресиране"))
          shown = true;
      return goOn;
    };
    const QString file = TestSupport::newTempFolder() + QStringLiteral("/data.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(c.size, 'a'));
    f.close();
    MemDataSet ds;
    Field* blob = ds.addField(QStringLiteral("B"), FieldType::Blob);
    ds.open();
    ds.append();
    LoadBlobFieldFromFileExt(*blob, file, true);
    ds.post();
    // The handler holds references to locals of this loop pass, so it must be removed before they
    // go out of scope.
    CompressionProgressHandler = {};
    EXPECT_EQ(shown, c.window);
    EXPECT_EQ(DecompressBytes(blob->asBytes()).size(), c.size);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<TIndForm*>(w) && w->isVisible()) << "the window closes at the end";
  }
}

} // namespace
