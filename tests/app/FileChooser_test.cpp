/*
 * Checks how a file choice travels from the dialog into the chooser's path buffer and out again as
 * full paths. The table cases write a dialog's result straight into the buffer and walk it with
 * GetNextPath, so they need no window. The dialog tests run the real Qt file dialog; since
 * RunDialog blocks until it closes, the steps that answer it are set up before the call. The last
 * test goes through the main window, from Browse to the listed rows.
 */
#include "app/FileChooser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "tests/app/DialogTesting.h"
#include "tools/ModalDriver.h"

namespace {

using namespace std::string_literals;

// Each label and each pattern ends in a zero, and the literal's own terminator adds the second
// zero that ends the list. Code that took this for an ordinary C string would see the first label
// alone.
constexpr char kFilter[] = "Data log files\0*.dat\0All files\0*.*\0";

struct PathCase {
    const char* name;
    DWORD flags;         // on top of OFN_EXPLORER, which the chooser always adds
    bool explorer;       // false: the space-separated form
    std::string buffer;  // the dialog's result, zeros included
    std::vector<std::string> paths;
};

// Gives a failing case its name in the test output instead of a dump of the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class GetNextPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(GetNextPathTest, HandsOutEveryPathOnce) {
    const PathCase& c = GetParam();
    CFileChooser chooser(TRUE, nullptr, nullptr, c.flags, kFilter, nullptr);
    // The constructor adds OFN_EXPLORER whatever flags it gets, so the space-separated form can
    // only be set up by clearing the flag afterwards.
    if (!c.explorer) {
        chooser.m_openFileName.Flags &= ~OFN_EXPLORER;
    }
    // Guards the copy below, which writes straight into the chooser's own buffer. Only the bytes
    // of the case are copied, without a terminator, so a case such as SingleChoice ends at a zero
    // that the buffer already held.
    ASSERT_LE(c.buffer.size(), static_cast<size_t>(CFileChooser::kPathBufferBytes));
    std::memcpy(chooser.GetPathStart(), c.buffer.data(), c.buffer.size());

    std::vector<std::string> paths;
    // GetNextPath moves pos on and sets it to null after the last path. The bound of 10, well
    // above the two paths a case expects at most, turns a walk that does not end into a failed
    // comparison instead of a hang.
    for (LPSTR pos = chooser.GetPathStart(); pos != nullptr && paths.size() < 10;) {
        paths.emplace_back(chooser.GetNextPath(pos));
    }
    EXPECT_EQ(paths, c.paths);
}

// With several files allowed, the buffer holds the directory, then the names, then an empty
// string: "/logs", "a_M.dat", "b_H.dat" give /logs/a_M.dat and /logs/b_H.dat. A first string with
// nothing after it is itself the full path. The s suffix keeps the zeros inside a literal, which a
// plain conversion would cut at the first one. The two FullBuffer cases leave no room for a
// terminator, so the walk has to stop at the buffer's end: "/d" and its zero take 3 bytes, and the
// b's fill the other kPathBufferBytes - 3.
const PathCase kPathCases[] = {
    {"SingleChoice", 0, true, "/logs/a_M.dat", {"/logs/a_M.dat"}},
    {"SingleChoiceKeptAsWritten", 0, true, "C:\\logs\\a_M.dat", {"C:\\logs\\a_M.dat"}},
    {"SeveralChosen",
     OFN_ALLOWMULTISELECT,
     true,
     "/logs\0a_M.dat\0b_H.dat\0\0"s,
     {"/logs/a_M.dat", "/logs/b_H.dat"}},
    {"OneChosenWhereSeveralAllowed",
     OFN_ALLOWMULTISELECT,
     true,
     "/logs/a_M.dat\0\0"s,
     {"/logs/a_M.dat"}},
    {"RootGetsNoSecondSeparator", OFN_ALLOWMULTISELECT, true, "/\0a_M.dat\0\0"s, {"/a_M.dat"}},
    {"DriveRootGetsNoSecondSeparator",
     OFN_ALLOWMULTISELECT,
     true,
     "C:\\\0a_M.dat\0\0"s,
     {"C:\\a_M.dat"}},
    {"DirectoryEndingInSlash",
     OFN_ALLOWMULTISELECT,
     true,
     "/logs/\0a_M.dat\0\0"s,
     {"/logs/a_M.dat"}},
    {"EmptyDirectory", OFN_ALLOWMULTISELECT, true, "\0a_M.dat\0\0"s, {"/a_M.dat"}},
    {"MultiByteNames",
     OFN_ALLOWMULTISELECT,
     true,
     "/資料\0甲_M.dat\0乙_X.dat\0\0"s,
     {"/資料/甲_M.dat", "/資料/乙_X.dat"}},
    {"SpaceSeparated",
     OFN_ALLOWMULTISELECT,
     false,
     "/logs a_M.dat b_H.dat",
     {"/logs/a_M.dat", "/logs/b_H.dat"}},
    {"SpaceSeparatedSingle", OFN_ALLOWMULTISELECT, false, "/logs/a_M.dat", {"/logs/a_M.dat"}},
    {"FullBufferWithoutTerminator",
     OFN_ALLOWMULTISELECT,
     true,
     std::string(CFileChooser::kPathBufferBytes, 'a'),
     {std::string(CFileChooser::kPathBufferBytes, 'a')}},
    {"FullBufferOfNames",
     OFN_ALLOWMULTISELECT,
     true,
     "/d\0"s + std::string(CFileChooser::kPathBufferBytes - 3, 'b'),
     {"/d/" + std::string(CFileChooser::kPathBufferBytes - 3, 'b')}},
};

INSTANTIATE_TEST_SUITE_P(Buffers, GetNextPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileChooserTest, ConstructionFillsOnlyTheCallersFields) {
    CFileChooser chooser(TRUE, "dat", nullptr, OFN_HIDEREADONLY, kFilter, nullptr);
    const OPENFILENAME& ofn = chooser.m_openFileName;
    // The size stays zero until RunDialog fills it in; ChosenFileGivesItsFullPath sees it set
    // after the run.
    EXPECT_EQ(ofn.lStructSize, 0u);
    EXPECT_EQ(ofn.hwndOwner, nullptr);
    // This compares pointers, not texts: the caller's filter has to live as long as the chooser
    // uses it.
    EXPECT_EQ(ofn.lpstrFilter, kFilter);  // referred to, not copied
    EXPECT_EQ(ofn.lpstrFile, chooser.GetPathStart());
    // Room for the longest path the system opens, and for the longest name.
    EXPECT_EQ(ofn.nMaxFile, kMaxChosenPathBytes + 1);
    EXPECT_STREQ(ofn.lpstrFile, "");
    EXPECT_EQ(ofn.nMaxFileTitle, kMaxChosenNameBytes);
    EXPECT_EQ(ofn.Flags, OFN_HIDEREADONLY | OFN_EXPLORER);
    EXPECT_STREQ(ofn.lpstrDefExt, "dat");
    EXPECT_EQ(ofn.nFilterIndex, 0u);
    EXPECT_EQ(ofn.lpstrInitialDir, nullptr);
    EXPECT_EQ(ofn.lpstrTitle, nullptr);
    EXPECT_EQ(ofn.lpfnHook, nullptr);
}

// The name is twice the buffer's size, and one byte less than the buffer is kept, because the last
// byte holds the terminator.
TEST(FileChooserTest, GivenNameIsCopiedAndCutToTheBuffer) {
    const size_t nBuffer = CFileChooser::kPathBufferBytes;
    const std::string longName(2 * nBuffer, 'n');
    CFileChooser chooser(FALSE, nullptr, longName.c_str(), 0, kFilter, nullptr);
    EXPECT_EQ(std::string(chooser.GetPathStart()), longName.substr(0, nBuffer - 1));
    EXPECT_EQ(chooser.m_openFileName.nMaxFile, static_cast<DWORD>(nBuffer));
}

class FileChooserDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The file is closed when SetUp returns and stays in the folder, empty, so that the tests
        // have an existing file to open.
        QFile file(m_dir.filePath(QStringLiteral("a_M.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

TEST_F(FileChooserDialogTest, ChosenFileGivesItsFullPath) {
    CFileChooser chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter,
                         nullptr);
    QStringList filters;
    testing_modal::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        // The selected filter goes in front of the full list, so one comparison below covers both:
        // the first entry is the selection, the other two are the filters on offer. The pattern
        // *.* arrives in Qt as a plain *.
        filters.prepend(dialog->selectedNameFilter());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Path("a_M.dat"));
        // accept is protected in QFileDialog, but as a slot it can be called by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_EQ(chooser.RunDialog(), IDOK);
    EXPECT_EQ(chooser.m_openFileName.lStructSize, OPENFILENAME_SIZE_FULL);
    EXPECT_EQ(filters,
              QStringList({"Data log files (*.dat)", "Data log files (*.dat)", "All files (*)"}));

    LPSTR pos = chooser.GetPathStart();
    EXPECT_EQ(QString::fromUtf8(chooser.GetNextPath(pos).GetString()), Path("a_M.dat"));
    EXPECT_EQ(pos, nullptr);
    EXPECT_STREQ(chooser.m_openFileName.lpstrFileTitle, "a_M.dat");
}

// Two quoted names in one field are how Qt's dialog takes several files. They carry no folder, so
// it is passed separately, and the paths that come out must have it joined to each name.
TEST_F(FileChooserDialogTest, SeveralChosenFilesComeOutOneByOne) {
    QFile second(Path("b_H.dat"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    CFileChooser chooser(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kFilter, nullptr);
    testing_modal::ChooseFile(QStringLiteral("\"a_M.dat\" \"b_H.dat\""), m_dir.path());
    ASSERT_EQ(chooser.RunDialog(), IDOK);

    QStringList paths;
    for (LPSTR pos = chooser.GetPathStart(); pos != nullptr && paths.size() < 5;) {
        paths << QString::fromUtf8(chooser.GetNextPath(pos).GetString());
    }
    EXPECT_EQ(paths, QStringList({Path("a_M.dat"), Path("b_H.dat")}));
}

TEST_F(FileChooserDialogTest, CancelGivesCancelAndAnEmptyBuffer) {
    // The buffer starts with a name in it, so finding it empty afterwards shows that a cancel
    // clears it and does not just leave it alone.
    CFileChooser chooser(TRUE, nullptr, "a_M.dat", 0, kFilter, nullptr);
    testing_modal::CancelFileDialog();
    EXPECT_EQ(chooser.RunDialog(), IDCANCEL);
    EXPECT_STREQ(chooser.GetPathStart(), "");
}

TEST_F(FileChooserDialogTest, SaveAddsTheDefaultExtensionAndStartsFromTheGivenName) {
    CFileChooser chooser(FALSE, "dat", "start_M.dat", 0, kFilter, nullptr);
    QString offered;
    testing_modal::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Read before the steps below replace the text, as this is the name the chooser itself put
        // there.
        offered = edit->text();
        // The typed name has no folder, so the dialog must stand in the temporary one for fresh_H
        // to become the expected path there, with .dat added from the default extension.
        dialog->setDirectory(m_dir.path());
        edit->setText(QStringLiteral("fresh_H"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_EQ(chooser.RunDialog(), IDOK);
    EXPECT_EQ(offered, QStringLiteral("start_M.dat"));
    EXPECT_EQ(QString::fromUtf8(chooser.GetPathStart()), Path("fresh_H.dat"));
}

// A path of Chinese folders, far past the 260 bytes of the old buffer (some ninety
// characters), comes back whole.
TEST_F(FileChooserDialogTest, PathPastTheOldLimitIsChosen) {
    // Each folder name is 30 characters but 90 bytes in UTF-8, so three of them make 270 bytes
    // before separators, the file name and the temporary folder. The length is checked in encoded
    // bytes because that is what fills the buffer.
    const QString folder = QString::fromUtf8("資料夾").repeated(10);
    const QString deep = m_dir.filePath(folder + '/' + folder + '/' + folder);
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile file(deep + QString::fromUtf8("/站點_M.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(QFile::encodeName(file.fileName()).size(), 300);

    CFileChooser chooser(TRUE, nullptr, nullptr, 0, kFilter, nullptr);
    testing_modal::ChooseFile(file.fileName());
    ASSERT_EQ(chooser.RunDialog(), IDOK);
    LPSTR pos = chooser.GetPathStart();
    EXPECT_EQ(QString::fromUtf8(chooser.GetNextPath(pos).GetString()), file.fileName());
    EXPECT_EQ(QString::fromUtf8(chooser.m_openFileName.lpstrFileTitle),
              QString::fromUtf8("站點_M.dat"));
}

// A choice that does not fit the buffer is no choice, but not a silent one either: the user
// did choose, and hears why nothing happens.
TEST_F(FileChooserDialogTest, ChoiceLongerThanTheBufferSaysSo) {
    CFileChooser chooser(TRUE, nullptr, nullptr, 0, kFilter, nullptr);
    // Lowers only the stated limit; the buffer behind it keeps its size. Of the 8 bytes one is for
    // the terminator, hence the 7 in the message below.
    chooser.m_openFileName.nMaxFile = 8;
    // Has to exist before RunDialog, since the warning comes up inside that call and would wait
    // there for an answer.
    dialog_testing::MessageBoxes boxes;
    testing_modal::ChooseFile(Path("a_M.dat"));
    EXPECT_EQ(chooser.RunDialog(), IDCANCEL);
    // The return value is the same IDCANCEL as for a real cancel, so the extended error is what
    // tells the two apart. The next run sets it back to 0.
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(chooser.GetPathStart(), "");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "選擇的路徑太長，超過本程式能接受的 7 個位元組。\n"
              "請把檔案移到較短的路徑下，或把資料夾改用較短的名稱，再試一次。");
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);

    // A cancel after it says nothing, and is told from it.
    testing_modal::CancelFileDialog();
    EXPECT_EQ(chooser.RunDialog(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// The window lists a log chosen at such a path, and names it in its title.
using LongPathListingTest = dialog_testing::LogViewDialogTest;

TEST_F(LongPathListingTest, LogPastTheOldPathLimitIsListed) {
    const QString folder = QString::fromUtf8("測站資料").repeated(8);
    const QString deep = m_dir.filePath(folder + '/' + folder + '/' + folder);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QString::fromUtf8("/測站_M.dat");
    // UnorderedLog writes its file directly in the temporary folder; moving it gives the deep path
    // the same records, so kUnorderedRows still describes the listing.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(UnorderedLog()), path));
    ASSERT_GT(QFile::encodeName(path).size(), 300);

    CLogViewDialog dialog;
    dialog_testing::MessageBoxes boxes;
    // The steps leave the window open, and RunModal then ends it with -2; that result is not
    // looked at here. Any message box on the way is answered and kept by boxes, so it shows up in
    // the last check instead of blocking the run.
    dialog_testing::RunModal(dialog, [&](QDialog* window) {
        Browse(window, path.toStdString());
        EXPECT_EQ(dialog_testing::ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(dialog_testing::Title(window), path.toStdString());
        EXPECT_EQ(std::string(dialog.GetPath()), path.toStdString());
    });
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
