/*
 * Tests the picture, memo and rich text panes on in-memory data sets, without a database. The
 * fixture offers one posted row with an empty picture and an empty note. Storing a picture puts
 * that row in Edit and leaves the post to the caller, whereas the memo and the editor post their
 * own changes when a drag starts. Message boxes take their replies from a queue, which must be
 * filled before the call that asks and be empty again when the test ends.
 */
#include "DriftEditorU.h"
#include "DriftImageU.h"
#include "DriftMemoU.h"
#include "TestSupport.h"

#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorEditor.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace DriftContentTest {

class DriftContent : public ::testing::Test {
protected:
  void SetUp() override
  {
    // This flag and the answer queue are global, so both are reset here in case an earlier test
    // left them changed.
    QuietProcessing = false;
    ScriptedAnswers::clear();
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    rows.addField(QStringLiteral("Pic"), FieldType::Blob);
    rows.addField(QStringLiteral("Note"), FieldType::WideMemo);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
    // Posting leaves the row in Browse with Pic and Note null, so a later change of state comes
    // from the pane under test.
    rows.post();
  }
  void TearDown() override
  {
    EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "an expected box was not shown";
    // Cleared after the check, so that a leftover reply can't answer a box in the next test.
    ScriptedAnswers::clear();
    ResetSessionVariables();
  }
  static QImage picture(int w, int h)
  {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    return img;
  }
  Field* pic() { return rows.fieldByName(QStringLiteral("Pic")); }
  MemDataSet rows;
};

TEST_F(DriftContent, IconModeTakesOnlyA16By16Bitmap)
{
  TDriftImagePicture p(ditBMP);
  p.Data = &rows;
  p.FieldName = QStringLiteral("Pic");
  p.SetIcon16x16(true);
  // The size refusal shows a box. It comes before the data set is touched: after the 32 by 32
  // picture the field is still null and the state still Browse.
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(p.SavePictureToDataSet(picture(32, 32)));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Избраната икона не е с размер 16х16 пиксела.")});
  EXPECT_TRUE(pic()->isNull());
  EXPECT_EQ(rows.state(), DataSetState::Browse);

  ASSERT_TRUE(p.SavePictureToDataSet(picture(16, 16)));
  EXPECT_EQ(rows.state(), DataSetState::Edit) << "the row is left for the pane's exit to post";
  rows.post();
  const QByteArray stored = pic()->asBytes();
  // BM is the standard signature at the start of a BMP file. Decoding with the format named below
  // then confirms that the bytes really are a bitmap of the expected size.
  EXPECT_TRUE(stored.startsWith("BM"));
  EXPECT_EQ(QImage::fromData(stored, "BMP").size(), QSize(16, 16));

  // Icon mode is for bitmaps only.
  TDriftImagePicture jpeg(ditJPEG);
  // The request is ignored without an error, so a caller must read Icon16x16 to learn whether the
  // mode was taken.
  jpeg.SetIcon16x16(true);
  EXPECT_FALSE(jpeg.Icon16x16);
}

TEST_F(DriftContent, JpegIsWrittenAtQuality80AndANullPictureClears)
{
  TDriftImagePicture p(ditJPEG);
  p.Data = &rows;
  p.FieldName = QStringLiteral("Pic");
  // The pattern keeps each channel within 0 to 255: x * 4 reaches 252 at x = 63, y * 5 reaches 235
  // at y = 47, and the product is wrapped by the modulo.
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
  ASSERT_TRUE(p.SavePictureToDataSet(img));
  // The expected bytes come from the same Qt encoder in the same run, so the comparison holds
  // whichever JPEG library is installed.
  QByteArray expected;
  QBuffer b(&expected);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPEG", 80);
  EXPECT_EQ(pic()->asBytes(), expected);
  // A null image counts as a successful save that empties the field, not as a failure.
  ASSERT_TRUE(p.SavePictureToDataSet(QImage()));
  EXPECT_TRUE(pic()->isNull());
}

TEST_F(DriftContent, ButtonsFollowDataSetFieldAndReadOnly)
{
  TDriftImage pane(nullptr, ditJPEG);
  pane.Picture.Data = &rows;
  pane.Picture.FieldName = QStringLiteral("Pic");
  // The buttons are set by RefreshData. With an open data set and a null picture there is
  // something to add but nothing to delete or save.
  pane.RefreshData();
  EXPECT_TRUE(pane.btnAddPic->isEnabled());
  EXPECT_FALSE(pane.btnDelPic->isEnabled());
  EXPECT_FALSE(pane.btnSavePic->isEnabled());

  ASSERT_TRUE(pane.Picture.SavePictureToDataSet(picture(20, 10)));
  rows.post();
  pane.Picture.ReadOnly = true;
  // Setting ReadOnly on the picture is followed by a refresh, because that is where the buttons
  // and the image are brought up to date.
  pane.RefreshData();
  EXPECT_FALSE(pane.btnAddPic->isEnabled());
  EXPECT_FALSE(pane.btnDelPic->isEnabled());
  EXPECT_TRUE(pane.btnSavePic->isEnabled()) << "a read-only pane still saves its picture";
  EXPECT_FALSE(pane.Image1->pixmap().isNull());

  // Closing the data set takes away even saving, and the refresh must also drop the image shown
  // before.
  rows.close();
  pane.RefreshData();
  EXPECT_FALSE(pane.btnSavePic->isEnabled());
  EXPECT_TRUE(pane.Image1->pixmap().isNull());

  // The icon button shows only for a bitmap pane in icon mode.
  pane.SetIcon16x16(true);
  EXPECT_TRUE(pane.btnChoiceIconFromResource->isHidden());
  TDriftImage bmp(nullptr, ditBMP);
  bmp.SetIcon16x16(true);
  EXPECT_FALSE(bmp.btnChoiceIconFromResource->isHidden());
  EXPECT_EQ(bmp.SaveDefaultExt, QStringLiteral("bmp"));
  EXPECT_EQ(bmp.SaveFilterIndex, 4);
}

TEST_F(DriftContent, DeleteAsksAndSaveWritesTheStoredBytes)
{
  TDriftImage pane(nullptr, ditJPEG);
  pane.Picture.Data = &rows;
  pane.Picture.FieldName = QStringLiteral("Pic");
  ASSERT_TRUE(pane.Picture.SavePictureToDataSet(picture(8, 8)));
  rows.post();
  const QByteArray stored = pic()->asBytes();

  const QString file = TestSupport::newTempFolder() + QStringLiteral("/pic.jpg");
  pane.Picture.SavePictureToFile(file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file holds the field's bytes as they are. Encoding the picture again could change them and
  // lose quality.
  EXPECT_EQ(f.readAll(), stored);
  f.close();
  // A link planted at the chosen name is never written through.
  const TestSupport::PlantedLinkTargets links;
  // Each target is linked under the same file name in turn. The save must throw for each one, and
  // intact() confirms afterwards that the targets were not written to.
  for (const QString& target : links.targets()) {
    const QString link = links.folder + QStringLiteral("/pic.jpg");
    ASSERT_TRUE(links.plant(target, link));
    EXPECT_THROW(pane.Picture.SavePictureToFile(link), EQorException);
  }
  EXPECT_TRUE(links.intact());

  // The first reply is No and must leave the stored bytes alone; the second is Yes and clears the
  // field. The same question is therefore recorded twice.
  ScriptedAnswers::push(mrNo);
  pane.btnDelPicClick();
  EXPECT_EQ(pic()->asBytes(), stored);
  ScriptedAnswers::push(mrYes);
  pane.btnDelPicClick();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList(2, QStringLiteral("Желаете ли да изтриете снимката?")));
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  EXPECT_TRUE(pic()->isNull());
  EXPECT_FALSE(pane.btnDelPic->isEnabled());
  // Leaving the pane posts the pending delete, so the row returns to Browse with the picture still
  // null.
  pane.ClientPanelExit();
  EXPECT_EQ(rows.state(), DataSetState::Browse);
  EXPECT_TRUE(pic()->isNull());
}

TEST_F(DriftContent, LibraryIconsAreNumbered16By16)
{
  const QImage icon = LoadUserIcon(1);
  EXPECT_EQ(icon.size(), QSize(16, 16));
  // Numbers without an icon give a null image instead of an error, so callers can test the result
  // with isNull().
  EXPECT_TRUE(LoadUserIcon(0).isNull());
  EXPECT_TRUE(LoadUserIcon(9999).isNull());
}

TEST_F(DriftContent, VisualSettingsRoundTripAndStopAtAMissingAttribute)
{
  TDriftImage image(nullptr, ditBMP);
  TDriftMemo memo(nullptr);
  TDriftEditor editor(nullptr);
  const char* full = "<S FontName=\"DejaVu Sans\" FontSize=\"13\" FontBold=\"True\" FontItalic=\"False\" "
                     "FontUnderline=\"True\" FontStrikeOut=\"False\" FontColor=\"255\" FontCharset=\"204\" "
                     "Color=\"65280\"/>";
  // FontCharset, FontColor and Color are left out here. Loading therefore takes the font
  // attributes up to FontStrikeOut and then stops, keeping the colours loaded earlier.
  const char* noColor = "<S FontName=\"Liberation Serif\" FontSize=\"9\" FontBold=\"False\" FontItalic=\"True\" "
                        "FontUnderline=\"False\" FontStrikeOut=\"True\"/>";
  // A generic lambda serves the three panes, as it needs only the two settings methods and no
  // common base class.
  auto check = [&](auto& pane, const char* what) {
    SCOPED_TRACE(what);
    auto node = QorXmlNode::parse(QString::fromLatin1(full));
    pane.LoadVisualSettings(node.get());
    QorXmlNode out(QStringLiteral("Out"));
    pane.PrepareVisualSettings(&out);
    EXPECT_EQ(out.attribute(QStringLiteral("FontSize")), QStringLiteral("13"));
    EXPECT_EQ(out.attribute(QStringLiteral("FontColor")), QStringLiteral("255"));
    EXPECT_EQ(out.attribute(QStringLiteral("Color")), QStringLiteral("65280"));
    // Underline and bold are both True in the input. They are compared with each other so that the
    // test doesn't depend on how a pane spells its booleans.
    EXPECT_EQ(out.attribute(QStringLiteral("FontUnderline")), out.attribute(QStringLiteral("FontBold")));

    auto partial = QorXmlNode::parse(QString::fromLatin1(noColor));
    pane.LoadVisualSettings(partial.get());
    QorXmlNode again(QStringLiteral("Out"));
    pane.PrepareVisualSettings(&again);
    EXPECT_EQ(again.attribute(QStringLiteral("FontSize")), QStringLiteral("9"));
    // The partial node swaps the two styles: italic is now True as bold was before, and bold is
    // False as italic was.
    EXPECT_EQ(again.attribute(QStringLiteral("FontItalic")), out.attribute(QStringLiteral("FontBold")));
    EXPECT_EQ(again.attribute(QStringLiteral("FontBold")), out.attribute(QStringLiteral("FontItalic")));
    EXPECT_EQ(again.attribute(QStringLiteral("FontColor")), QStringLiteral("255")) << "the colour stays";
    EXPECT_EQ(again.attribute(QStringLiteral("Color")), QStringLiteral("65280")) << "the background stays";
    // A null node must be accepted, as when no settings were saved.
    pane.LoadVisualSettings(nullptr);
  };
  check(image, "image");
  check(memo, "memo");
  check(editor, "editor");
}

TEST_F(DriftContent, MemoPostsOnCtrlSOnlyAndRebindsAfterADrag)
{
  DataSource source(&rows);
  TDriftMemo memo(nullptr);
  memo.SetDataSource(&source, QStringLiteral("Note"));
  // Setting the text reaches the bound field and puts the row in Edit, just as typing would.
  memo.TntDBMemo1->setPlainText(QStringLiteral("бележка"));
  EXPECT_EQ(rows.state(), DataSetState::Edit);
  // The result tells whether the key was handled; false leaves it to others.
  EXPECT_FALSE(memo.TntDBMemo1KeyDown(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(rows.state(), DataSetState::Edit) << "Ctrl+Shift+S does nothing";
  EXPECT_TRUE(memo.TntDBMemo1KeyDown(Qt::Key_S, Qt::ControlModifier));
  EXPECT_EQ(rows.state(), DataSetState::Browse);
  EXPECT_EQ(rows.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("бележка"));
  EXPECT_TRUE(memo.TntDBMemo1KeyDown(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(memo.TntDBMemo1->textCursor().selectedText(), QStringLiteral("бележка"));

  // A drag posts the pending edit and unbinds; its end binds again.
  memo.TntDBMemo1->setPlainText(QStringLiteral("друга"));
  memo.FormStartDock();
  EXPECT_EQ(rows.state(), DataSetState::Browse);
  EXPECT_EQ(memo.Binding.Source(), nullptr);
  // While unbound the memo is read-only, so nothing can be typed that would have no field to go
  // to.
  EXPECT_TRUE(memo.TntDBMemo1->isReadOnly());
  memo.FormEndDock();
  // The memo remembers its source and field over the drag, so the caller need not set them again.
  EXPECT_EQ(memo.Binding.Source(), &source);
  EXPECT_EQ(memo.TntDBMemo1->toPlainText(), QStringLiteral("друга"));
  rows.close();
  EXPECT_FALSE(memo.TntDBMemo1KeyDown(Qt::Key_S, Qt::ControlModifier)) << "a closed data set takes no keys";
}

TEST_F(DriftContent, EditorStoresItsChangesWhenADragStarts)
{
  rows.close();
  // Declared before the editor, so it is destroyed after it and the editor doesn't outlive its
  // data set.
  MemDataSet notes;
  notes.addField(QStringLiteral("Text"), FieldType::WideMemo);
  notes.addField(QStringLiteral("RTF"), FieldType::Blob);
  notes.open();
  notes.append();
  notes.post();
  TDriftEditor editor(nullptr);
  editor.SetDataSet(&notes);
  editor.SetDataField(QStringLiteral("Text"));
  editor.SetDataFieldRTF(QStringLiteral("RTF"));
  EXPECT_EQ(editor.GetDataSet(), &notes);
  EXPECT_EQ(editor.GetDataField(), QStringLiteral("Text"));
  EXPECT_EQ(editor.GetDataFieldRTF(), QStringLiteral("RTF"));
  // Inserting through the text cursor changes the document as typing does, so the editor has a
  // pending change when the drag starts.
  editor.QorEditor->RichEdit()->textCursor().insertText(QStringLiteral("Текст на елемента"));
  editor.FormStartDock();
  EXPECT_EQ(editor.GetDataSet(), nullptr);
  EXPECT_EQ(notes.state(), DataSetState::Browse) << "the change is posted";
  EXPECT_EQ(notes.fieldByName(QStringLiteral("Text"))->asString(), QStringLiteral("Текст на елемента"));
  // One change fills two fields: Text gets the plain characters and RTF the formatted document,
  // which starts with the usual RTF header.
  EXPECT_TRUE(notes.fieldByName(QStringLiteral("RTF"))->asBytes().startsWith("{\\rtf"));
  editor.FormEndDock();
  EXPECT_EQ(editor.GetDataSet(), &notes);
}

} // namespace DriftContentTest
