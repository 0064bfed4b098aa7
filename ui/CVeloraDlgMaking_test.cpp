// Make and Preview from the window with the real conversion core of the program folder: the
// job comes from the list and the option lists, the worker runs beside the GUI thread, and the
// window shows what the worker reports.
#include "ui/CVeloraDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fstream>

#include "job/MakingWorker.h"
#include "ui/CReportCtrl.h"
#include "ui/CSlideSetDlg.h"
#include "ui/CTextProgressCtrl.h"
#include "ui/MainWindow_test_support.h"

namespace velora {
namespace {

using testing::AnswerNextModal;
using testing::MainWindowTest;
using testing::Pick;
namespace fs = std::filesystem;

constexpr int kMakingTimeoutMs = 180000;

std::string Probe(const std::string& file) {
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
                                "-of default=noprint_wrappers=1 '" + file + "' 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

class MakingFromTheWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(VELORA_BIN_DIR) + "/vcore.exe")) << "build the conversion core first";
    }

    // Three short slides (1 s each, 1 s transitions), the last two with a subtitle, into out/.
    void FillTheWindow(CVeloraDlg& dialog) {
        chooser_.pictures = {Picture("one.png", QColor(200, 40, 40)), Picture("two.jpg", QColor(40, 160, 60)),
                             Picture("three.png", QColor(30, 60, 200))};
        dialog.OnAdd();
        CReportCtrl& list = *dialog.Controls().slideList;
        for (int row = 0; row < 3; ++row) list.SetRowStates(row, Selected);
        bool seen = false;
        AnswerNextModal<CSlideSetDlg>(
            [](CSlideSetDlg& settings) {
                settings.ExpositionEdit()->setText("1");
                settings.DurationEdit()->setText("1");
                settings.accept();
            },
            &seen);
        dialog.OnSettings();
        ASSERT_TRUE(seen);
        list.clearSelection();
        list.SetRowStates(1, Selected);
        list.SetRowStates(2, Selected);
        AnswerNextModal<CSlideSetDlg>(
            [](CSlideSetDlg& settings) {
                settings.SubtitleEdit()->setText("By the sea");
                settings.accept();
            },
            &seen);
        dialog.OnSettings();

        fs::create_directories(folder_ / "out");
        chooser_.folder = QString::fromStdString((folder_ / "out").string());
        dialog.OnChooseOutputFolder();
        dialog.Controls().openOutputFolder->setChecked(false);
        dialog.Controls().shutdown->setChecked(false);
    }

    // A message that begins with text (the finish message goes on with the video's path).
    bool MessageShown(const QString& text) const {
        for (const testing::ShownMessage& message : messages_)
            if (message.text.startsWith(text)) return true;
        return false;
    }
};

TEST_F(MakingFromTheWindowTest, MakeRunsTheConversionCoreAndReportsTheFinish) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    const MainDialogControls& c = dialog.Controls();
    Pick(c.List(OptionList::Family), 4);   // MP4 player: mpeg4 at 192 X 144
    FillTheWindow(dialog);
    dialog.Controls().shutdown->setChecked(true);   // answered by the stand-in, never the machine

    c.make->click();
    EXPECT_TRUE(dialog.WorkerActive());
    // Make has become Stop; the other commands wait for the making.
    EXPECT_TRUE(c.make->isEnabled());
    EXPECT_EQ(c.make->text(), "Stop");
    EXPECT_FALSE(c.exit->isEnabled());
    EXPECT_TRUE(c.List(OptionList::Family)->isEnabled());   // the option lists stay usable

    // The close box asks first; answered no, the making goes on.
    dialog.close();
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return MessageShown("Making Finish!"); }, kMakingTimeoutMs))
        << (messages_.empty() ? "no message" : messages_.back().text.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkerActive(); }, 10000));
    EXPECT_EQ(messages_.back().caption, "Info");
    EXPECT_EQ(messages_.back().icon, MessageIcon::Information);
    EXPECT_EQ(messages_.size(), 1u);

    std::vector<fs::path> outputs;
    for (const auto& entry : fs::directory_iterator(folder_ / "out")) outputs.push_back(entry.path());
    ASSERT_EQ(outputs.size(), 1u) << "the work folder is removed after a success";
    EXPECT_EQ(outputs[0].extension(), ".mp4");
    EXPECT_GT(fs::file_size(outputs[0]), 0u);
    // The finish message names the video's path.
    const std::string finish = messages_.back().text.toStdString();
    const std::string prefix = MakingFinishedMessage("");
    ASSERT_EQ(finish.rfind(prefix, 0), 0u) << finish;
    EXPECT_EQ(fs::path(finish.substr(prefix.size())).lexically_normal(), outputs[0].lexically_normal());
    const std::string probe = Probe(outputs[0].string());
    EXPECT_NE(probe.find("width=192"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=144"), std::string::npos) << probe;

    EXPECT_TRUE(c.make->isEnabled());
    EXPECT_EQ(c.make->text(), "Make");
    EXPECT_TRUE(c.exit->isEnabled());
    EXPECT_EQ(dialog.Stage(), 0);
    EXPECT_EQ(dialog.Busy(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.progress->GetWindowText() == "100 percent complete..."; }, 2000));
    EXPECT_EQ(c.progress->GetPos(), 100);
    EXPECT_EQ(shutdown_.requests, 1);
    EXPECT_TRUE(opened_.empty());   // "Open Output Directory after finished" was not checked
}

// Stop pressed, the close box answered yes or Escape answered yes, each during the final encode
// of a real making: the core ends, nothing of the making is left, no message or video is
// reported and the controls come back; the close box and Escape then end the window.
TEST_F(MakingFromTheWindowTest, StopDuringTheFinalEncodeLeavesNothing) {
    enum class How { StopButton, CloseBox, Escape };
    for (How how : {How::StopButton, How::CloseBox, How::Escape}) {
        SCOPED_TRACE(how == How::StopButton ? "Stop" : how == How::CloseBox ? "close box" : "Escape");
        messages_.clear();
        questions_.clear();
        answerYes_ = true;
        CVeloraDlg dialog(Environment());
        dialog.show();
        const MainDialogControls& c = dialog.Controls();
        Pick(c.List(OptionList::Family), 2);   // DVD: 720 x 576, a final encode that takes a while
        FillTheWindow(dialog);
        CReportCtrl& list = *c.slideList;
        for (int row = 0; row < 3; ++row) list.SetRowStates(row, Selected);
        bool seen = false;
        AnswerNextModal<CSlideSetDlg>(
            [](CSlideSetDlg& settings) {
                settings.ExpositionEdit()->setText("40");
                settings.accept();
            },
            &seen);
        dialog.OnSettings();
        ASSERT_TRUE(seen);
        const fs::path out = folder_ / "out";
        for (const auto& entry : fs::directory_iterator(out)) fs::remove_all(entry.path());

        c.make->click();
        // The final encode has started once the bar shows its readings beyond the frame pass.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Stage() == 2 && c.progress->GetPos() > kFramePassShare; },
                                    kMakingTimeoutMs))
            << c.progress->GetWindowText().toStdString();
        if (how == How::StopButton) c.make->click();
        if (how == How::CloseBox) dialog.close();
        if (how == How::Escape) QTest::keyClick(&dialog, Qt::Key_Escape);
        // A watchdog, not a measure of speed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkerActive(); }, 10000));
        QCoreApplication::processEvents();

        EXPECT_TRUE(fs::is_empty(out)) << "no video, no partial file and no work folder";
        EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
        EXPECT_EQ(c.progress->GetWindowText(), "The making was stopped.");
        EXPECT_LT(c.progress->GetPos(), 100);
        EXPECT_TRUE(c.add->isEnabled());
        EXPECT_TRUE(c.exit->isEnabled());
        EXPECT_TRUE(c.make->isEnabled());
        EXPECT_EQ(c.make->text(), "Make");
        EXPECT_EQ(questions_.size(), how == How::StopButton ? 0u : 1u);
        EXPECT_EQ(dialog.isVisible(), how == How::StopButton);
        // The close box ends the window as Exit does (the options saved), Escape without saving.
        EXPECT_EQ(fs::exists(optionFile_), how == How::CloseBox);
        fs::remove(optionFile_);
    }
}

TEST_F(MakingFromTheWindowTest, ARefusedPictureIsNamedInTheFailureMessage) {
    CVeloraDlg dialog(Environment());
    Pick(dialog.Controls().List(OptionList::Family), 4);
    FillTheWindow(dialog);
    // The picture is still there, but it is no picture: the conversion core refuses it.
    const fs::path broken = folder_ / "two.jpg";
    ASSERT_TRUE(fs::exists(broken));
    std::ofstream(broken, std::ios::trunc) << "not a picture\n";

    dialog.Controls().make->click();
    auto failed = [&] {
        for (const testing::ShownMessage& message : messages_)
            if (message.text.startsWith("Can not Build Photo SlideShow!")) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(failed, kMakingTimeoutMs)) << (messages_.empty() ? "no message" : messages_.back().text.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkerActive(); }, 10000));
    const std::string text = messages_.back().text.toStdString();
    EXPECT_EQ(messages_.back().caption, "Error");
    EXPECT_NE(text.find("The conversion core reported: "), std::string::npos) << text;
    EXPECT_NE(text.find("two.jpg"), std::string::npos) << text;
}

// A making that cannot go on for a reason the user can fix says so in the window, as the batch
// mode says it on its console; none of them ends in silence.
struct BlockedMaking {
    const char* name;
    void (*arrange)(const fs::path& output);  // makes the output folder unusable
    const char* message;                      // the start of the one message shown
};

const BlockedMaking kBlockedMakings[] = {
    {"WorkFolderCannotBeCreated",
     [](const fs::path& output) {
         // The output folder's place is taken by a file: no folder can be made below it.
         fs::remove_all(output);
         std::ofstream(output) << "a file of the user's";
     },
     "The work folder "},
    {"EveryOutputNumberIsTaken",
     [](const fs::path& output) {
         for (int number = 0; number <= 32767; ++number) std::ofstream(output / (std::to_string(number) + ".mp4"));
     },
     "Every output name is taken: "},
    {"WorkFolderIsAnotherMakings",
     [](const fs::path& output) {
         // Another making holds the work folder: a process of its own keeps the lock.
         fs::create_directories(output / "velora");
         std::ofstream(output / "velora" / ".velora-work-folder") << "marker";
         const std::string marker = (output / "velora" / ".velora-work-folder").string();
         const std::string holder = (output.parent_path() / "holder.pid").string();
         // The holder is the sleeping process itself, so ending it releases the lock.
         std::system(("(exec 9>>'" + marker + "' && flock -n 9 && exec sleep 60) >/dev/null 2>&1 & echo $! > '" +
                      holder + "'").c_str());
         // On a busy machine the holder may take a while to start: wait for its lock (up to
         // half a minute), or the making would find the folder free and the test mean nothing.
         bool held = false;
         for (int i = 0; i < 3000 && !held; ++i) {
             held = std::system(("flock -n '" + marker + "' true").c_str()) != 0;
             if (!held) QTest::qWait(10);
         }
         if (!held) ADD_FAILURE() << "the holder never took the work folder's lock";
     },
     "Another making is using the work folder "},
};

class BlockedMakings : public MakingFromTheWindowTest, public ::testing::WithParamInterface<BlockedMaking> {};

TEST_P(BlockedMakings, ShowTheReasonInTheWindow) {
    CVeloraDlg dialog(Environment());
    Pick(dialog.Controls().List(OptionList::Family), 4);  // MP4 player: .mp4
    FillTheWindow(dialog);
    GetParam().arrange(folder_ / "out");

    dialog.Controls().make->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty() && !dialog.WorkerActive(); }, kMakingTimeoutMs));
    ASSERT_EQ(messages_.size(), 1u);
    const std::string text = messages_[0].text.toStdString();
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
    EXPECT_NE(text.find((folder_ / "out").string()), std::string::npos) << "the folder is named: " << text;
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.Controls().make->isEnabled());
    EXPECT_EQ(dialog.Stage(), 0);
    if (std::ifstream holder(folder_ / "holder.pid"); holder) {
        int pid = 0;
        if (holder >> pid && pid > 0) kill(pid, SIGTERM);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, BlockedMakings, ::testing::ValuesIn(kBlockedMakings),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture shown only in part is named in the result message of a making that succeeds.
TEST_F(MakingFromTheWindowTest, APictureShownInPartIsNamedInTheFinishMessage) {
    CVeloraDlg dialog(Environment());
    Pick(dialog.Controls().List(OptionList::Family), 4);
    FillTheWindow(dialog);
    // The second picture keeps its headers and loses its picture data.
    const fs::path damaged = folder_ / "two.jpg";
    const std::string whole = [&] {
        std::ifstream in(damaged, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_GT(whole.size(), 1000u);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << whole.substr(0, 700);

    dialog.Controls().make->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty() && !dialog.WorkerActive(); }, kMakingTimeoutMs));
    ASSERT_EQ(messages_.size(), 1u);
    const std::string text = messages_[0].text.toStdString();
    EXPECT_EQ(text.rfind("Making Finish!", 0), 0u) << text;
    EXPECT_NE(text.find("The conversion core warned: ImageSource: \"" + damaged.string() + "\" is damaged"),
              std::string::npos)
        << text;
    EXPECT_EQ(messages_[0].icon, MessageIcon::Information);
}

TEST_F(MakingFromTheWindowTest, AMissingPictureStopsMakeBeforeAnyWorker) {
    CVeloraDlg dialog(Environment());
    FillTheWindow(dialog);
    const std::string second = dialog.Controls().slideList->GetCellText(1, 0).toStdString();
    fs::remove(second);
    dialog.Controls().make->click();
    EXPECT_FALSE(dialog.WorkerActive());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), second + " not exist!");
    EXPECT_EQ(messages_[0].caption, "Error");

    // Preview stops the same way and leaves the window closable.
    dialog.Controls().preview->click();
    EXPECT_EQ(dialog.Stage(), 0);
    EXPECT_FALSE(dialog.WorkerActive());
    EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(MakingFromTheWindowTest, PreviewPlaysTheScriptAndFreesTheWindowWhenThePlayerCloses) {
    CVeloraDlg dialog(Environment());
    FillTheWindow(dialog);
    dialog.Controls().preview->click();
    EXPECT_EQ(dialog.Stage(), 3);
    EXPECT_FALSE(dialog.Controls().preview->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkerActive(); }, kMakingTimeoutMs));
    const auto requests = player_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].program, std::string(VELORA_BIN_DIR) + "/vplay");
    EXPECT_EQ(requests[0].parameters, "\"" + (folder_ / "out").string() + "/velora/velora.avs\"");
    EXPECT_TRUE(dialog.Controls().preview->isEnabled());
    EXPECT_EQ(dialog.Stage(), 0);
    EXPECT_FALSE(fs::exists(folder_ / "out" / "velora"));
    EXPECT_TRUE(messages_.empty());
}

// The Motion list of Slide Settings reaches the video: a white square on a blue ground, the
// first of two 1 s slides set to zoom in, grows on the decoded frames (a still keeps its size).
TEST_F(MakingFromTheWindowTest, AMotionChosenInSlideSettingsMovesTheSlideInTheVideo) {
    QImage square(320, 240, QImage::Format_RGB32);
    square.fill(QColor(48, 96, 160));
    QPainter(&square).fillRect(140, 100, 40, 40, Qt::white);
    const QString picture = QString::fromStdString((folder_ / "square.png").string());
    ASSERT_TRUE(square.save(picture));

    CVeloraDlg dialog(Environment());
    dialog.show();
    const MainDialogControls& c = dialog.Controls();
    Pick(c.List(OptionList::Family), 4);   // MP4 player: 192 X 144
    chooser_.pictures = {picture, picture};
    dialog.OnAdd();
    CReportCtrl& list = *c.slideList;
    for (int row = 0; row < 2; ++row) list.SetRowStates(row, Selected);
    bool seen = false;
    AnswerNextModal<CSlideSetDlg>(
        [](CSlideSetDlg& settings) {
            settings.ExpositionEdit()->setText("1");
            settings.accept();
        },
        &seen);
    dialog.OnSettings();
    ASSERT_TRUE(seen);
    list.clearSelection();
    list.SetRowStates(0, Selected);
    seen = false;
    AnswerNextModal<CSlideSetDlg>(
        [](CSlideSetDlg& settings) {
            settings.MotionBox()->setCurrentText("Zoom in");
            settings.accept();
        },
        &seen);
    dialog.OnSettings();
    ASSERT_TRUE(seen);
    ASSERT_EQ(list.GetCellText(0, 5), "Zoom in");
    fs::create_directories(folder_ / "out");
    chooser_.folder = QString::fromStdString((folder_ / "out").string());
    dialog.OnChooseOutputFolder();
    c.openOutputFolder->setChecked(false);
    c.shutdown->setChecked(false);

    c.make->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return MessageShown("Making Finish!"); }, kMakingTimeoutMs))
        << (messages_.empty() ? "no message" : messages_.back().text.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkerActive(); }, 10000));
    fs::path video;
    for (const auto& entry : fs::directory_iterator(folder_ / "out")) video = entry.path();
    ASSERT_FALSE(video.empty());

    // The square's side on each frame: the root of its area, weighed by grey level between the
    // ground (89) and white (235), over the middle of the frame.
    std::string raw;
    if (FILE* pipe = popen(("ffmpeg -v error -i '" + video.string() + "' -f rawvideo -pix_fmt gray -").c_str(), "r")) {
        char buffer[65536];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) raw.append(buffer, count);
        pclose(pipe);
    }
    constexpr int kWidth = 192, kHeight = 144;
    auto side = [&](int n) {
        double area = 0;
        for (int y = kHeight / 2 - 25; y < kHeight / 2 + 25; ++y)
            for (int x = kWidth / 2 - 30; x < kWidth / 2 + 30; ++x) {
                const int level = static_cast<unsigned char>(raw[size_t(n) * kWidth * kHeight + size_t(y) * kWidth + x]);
                area += std::clamp((level - 89) / 146.0, 0.0, 1.0);
            }
        return std::sqrt(area);
    };
    ASSERT_GE(raw.size(), size_t(13) * kWidth * kHeight);
    // Frame 12 is still slide 0 at any of the family's rates, more than a third of its way.
    EXPECT_GT(side(12) / side(0), 1.03) << side(0) << " " << side(12);
    for (int n = 1; n <= 12; ++n) EXPECT_GT(side(n), side(n - 1) - 0.05) << "frame " << n;
}

}  // namespace
}  // namespace velora
