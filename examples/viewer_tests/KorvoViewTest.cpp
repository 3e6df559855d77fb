// Pictures of the arm example, drawn off screen (under a virtual X server
// in the tests) as korvo_view draws them: the model stands out from the
// background where its bodies are, and two seconds later the picture has
// changed where the arm moved and nowhere far from it. And korvo_view
// itself: a screenshot from the command line, and its refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <osg/Image>
#include <osgDB/ReadFile>

#include "KorvoViewScene.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/tests/ZimoFixture.h"
#include "zan/RigidBody.h"
#include "zanOSG/ExampleApplication.h"

namespace {

// Checks the drawing in two ways: inside the test process through ExampleApplication, and by
// running korvo_view as a program of its own. The ArmPictures suite loads the scene once, takes a
// screenshot before and after 120 frames, and keeps the pictures and the projected body centres in
// static maps that its tests read. The program tests go through runView, which builds a shell
// command and collects the exit status and both output streams. Picture serves both halves: it
// reads a written file back and compares pixels with a small tolerance.
const std::string kBundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
const std::string kArm = std::string(KORVO_SOURCE_DIR) + "/examples/models/arm.korvo";
constexpr int kWidth = zanOSG::ExampleApplication::DEFAULT_SCREENSHOT_WIDTH;
constexpr int kHeight = zanOSG::ExampleApplication::DEFAULT_SCREENSHOT_HEIGHT;

// A picture read back from its file, addressed from the top-left corner.
class Picture {
public:
    // A file that cannot be read leaves the image null, so valid() has to be checked before any
    // pixel is asked for.
    explicit Picture(const std::string& path) : image_(osgDB::readImageFile(path)) {}

    // The size is part of the check because coverage() and the bounds tests count on kWidth by
    // kHeight pixels.
    bool valid() const { return image_ && image_->s() == kWidth && image_->t() == kHeight; }
    // The image's rows count from the bottom, so y = 0 at the top becomes row t() - 1.
    osg::Vec4 at(int x, int y) const { return image_->getColor(x, image_->t() - 1 - y); }
    // Each colour channel may differ by up to 0.02 on a scale of 0 to 1, about 5 steps of 255;
    // alpha is left out.
    bool isBackground(int x, int y) const {
        const osg::Vec4 difference = at(x, y) - zanOSG::ExampleApplication::getBackgroundColor();
        return std::abs(difference.r()) < 0.02 && std::abs(difference.g()) < 0.02 && std::abs(difference.b()) < 0.02;
    }
    // Unlike isBackground, this measures one distance over the four channels together, alpha
    // included.
    bool sameAt(const Picture& other, int x, int y) const { return (at(x, y) - other.at(x, y)).length() < 0.02; }
    // The share of pixels that are not background.
    double coverage() const {
        int covered = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                covered += isBackground(x, y) ? 0 : 1;
            }
        }
        return double(covered) / (kWidth * kHeight);
    }

private:
    osg::ref_ptr<osg::Image> image_;
};

struct Pixel {
    int x;
    int y;
};

// The arm drawn at 0 s and at 2 s, with where each body's centre was.
class ArmPictures : public ::testing::Test {
protected:
    // Run once for the suite, so the tests share one load and one run of the simulation and must
    // not step it further: the camera and the stored centres belong to these two pictures.
    static void SetUpTestSuite() {
        tree = new KorvoTest::TempTree;
        scene = new KorvoExamples::KorvoViewScene(kArm, kBundles);
        app = new zanOSG::ExampleApplication;
        // The lambda captures nothing because scene is a static member. It has to be set before
        // loadScene(), which needs it to fill the application.
        app->setSceneBuilder([](zanOSG::ExampleApplication& loading) { scene->build(loading); });
        app->setAutoStepping(true, false);
        app->loadScene();
        // Taken before the first frame, while the simulation is still at 0 s.
        take("start");
        // 120 frames of one 1/60 s step each bring the simulation to 2 s.
        for (int frame = 0; frame < 120; ++frame) {
            app->frame();
        }
        take("later");
    }

    static void TearDownTestSuite() {
        // The application goes first, while the scene its builder uses still exists. Clearing the
        // static pointer here also keeps it from living on until the program exits.
        app = nullptr;
        delete scene;
        delete tree;
    }

    // Writes the picture and notes the body centres in the same call, with no frame in between, so
    // that both describe the same moment.
    static void take(const std::string& name) {
        const std::string path = (*tree / (name + ".png")).string();
        // Only stored here; the tests assert it, so a failed write is reported by the test that
        // needs the picture.
        written[name] = app->writeScreenshot(path);
        // emplace keeps an existing entry, so each name can be used for one picture only.
        pictures.emplace(name, Picture(path));
        for (const auto& body : scene->lastResult()->assembly()->getRigidBodies()) {
            const osg::Vec3d at = app->projectToScreenshot(body->getPosition());
            // Rounded to the nearest pixel: 99.6 becomes 100, where a plain cast would give 99.
            centres[name][body->getName().str()] = Pixel{int(std::lround(at.x())), int(std::lround(at.y()))};
        }
    }

    static inline KorvoTest::TempTree* tree = nullptr;
    static inline KorvoExamples::KorvoViewScene* scene = nullptr;
    static inline zan::ref_ptr<zanOSG::ExampleApplication> app;
    static inline std::map<std::string, bool> written;
    static inline std::map<std::string, Picture> pictures;
    // Picture name first, then the body's full name, as in centres["later"]["Arm.forearm"].
    static inline std::map<std::string, std::map<std::string, Pixel>> centres;
};

TEST_F(ArmPictures, TheModelCoversWhereItsBodiesAreAndTheBackgroundTheRest) {
    ASSERT_TRUE(written["start"]);
    const Picture& picture = pictures.at("start");
    ASSERT_TRUE(picture.valid());
    EXPECT_GT(picture.coverage(), 0.05) << "not blank";
    EXPECT_LT(picture.coverage(), 0.9) << "not filled either";
    ASSERT_EQ(centres["start"].size(), 6u);
    for (const auto& [body, pixel] : centres["start"]) {
        // An assertion rather than an expectation, because the next line reads the pixel and a
        // centre outside the picture would index past the image.
        ASSERT_TRUE(pixel.x >= 0 && pixel.x < kWidth && pixel.y >= 0 && pixel.y < kHeight) << body;
        EXPECT_FALSE(picture.isBackground(pixel.x, pixel.y)) << body << " at " << pixel.x << ", " << pixel.y;
    }
    // The ground's top corners bound the model; the picture's corners are
    // background.
    for (const zan::Vec3& corner : {zan::Vec3(1.95, 1.95, 0), zan::Vec3(-1.95, 1.95, 0), zan::Vec3(1.95, -1.95, 0),
                                    zan::Vec3(-1.95, -1.95, 0)}) {
        const osg::Vec3d at = app->projectToScreenshot(corner);
        EXPECT_FALSE(picture.isBackground(int(at.x()), int(at.y()))) << corner.x() << ", " << corner.y();
    }
    // One pixel in from the top-left and top-right corners. The lower corners are left out.
    for (const Pixel& corner : {Pixel{1, 1}, Pixel{kWidth - 2, 1}}) {
        EXPECT_TRUE(picture.isBackground(corner.x, corner.y)) << corner.x << ", " << corner.y;
    }
    // Two metres above the base there is nothing but background.
    const osg::Vec3d above = app->projectToScreenshot(zan::Vec3(0, 0, 2));
    EXPECT_TRUE(picture.isBackground(int(above.x()), int(above.y()))) << above.x() << ", " << above.y();
}

TEST_F(ArmPictures, TwoSecondsLaterThePictureDiffersWhereTheArmMoved) {
    ASSERT_TRUE(written["start"] && written["later"]);
    const Picture& start = pictures.at("start");
    const Picture& later = pictures.at("later");
    ASSERT_TRUE(start.valid() && later.valid());
    // A name missing from the map would yield pixel 0, 0 in both pictures, and the distance check
    // below would then fail.
    const Pixel before = centres["start"]["Arm.forearm"];
    const Pixel after = centres["later"]["Arm.forearm"];
    // Straight-line distance in pixels: a shift of 12 across and 16 down is exactly 20 and would
    // not be enough.
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 20.0) << "the forearm swept round";
    // Where the forearm was and where it is now, the picture changed.
    for (const Pixel& place : {before, after}) {
        EXPECT_FALSE(start.sameAt(later, place.x, place.y)) << place.x << ", " << place.y;
    }
    // The base is bolted down and the ground's far corner is away from the
    // arm: there, nothing changed.
    const Pixel base = centres["later"]["Arm.base"];
    // One position serves for both pictures, since the base stays where it is.
    EXPECT_TRUE(start.sameAt(later, base.x, base.y));
    const osg::Vec3d corner = app->projectToScreenshot(zan::Vec3(-1.8, 1.8, 0));
    EXPECT_TRUE(start.sameAt(later, int(corner.x()), int(corner.y())));
}

// A window, framed until a listener stops the application.
TEST(ViewerWindow, RunsFramesInAWindowUntilStopped) {
    // At 1/60 s a frame, the fifteenth frame reaches 0.25 s. The 1e-9 allows for rounding in the
    // summed time, which could otherwise cost one more frame.
    class StopAtQuarterSecond : public zanOSG::ExampleApplicationListener {
        void postFrame(zanOSG::ExampleApplication* app) override {
            if (app->getTimeStamp() >= 0.25 - 1e-9) {
                app->stop(7);
            }
        }
    };
    KorvoExamples::KorvoViewScene scene(kArm, kBundles);
    // Declared after the scene and so destroyed before it, which matters because the builder holds
    // the scene by reference.
    zan::ref_ptr<zanOSG::ExampleApplication> app = new zanOSG::ExampleApplication;
    app->setSceneBuilder([&scene](zanOSG::ExampleApplication& loading) { scene.build(loading); });
    app->setAutoStepping(true, false);
    app->loadScene();
    app->addListener(new StopAtQuarterSecond);
    // run() returns the value given to stop(), which shows that the listener ended it.
    EXPECT_EQ(app->run(), 7);
    EXPECT_NEAR(app->getTimeStamp(), 0.25, 1e-9) << "one step per frame, none after the stop";
}

struct ProgramRun {
    // Stays -1 until a run has been stored, so it cannot be taken for a clean exit.
    int status = -1;
    std::string out;
    std::string err;
};

// Gives an empty string when the file cannot be opened.
std::string contentsOf(const std::string& path) {
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Blocks until the program ends. The prefix goes in front of the program, as with "timeout 300 ".
// Paths inside the arguments must bring their own single quotes, since the string goes to the
// shell as it is. Each call on the same tree overwrites the two output files, so runs sharing a
// tree must follow one another.
ProgramRun runView(const KorvoTest::TempTree& tree, const std::string& arguments, const std::string& prefix = "") {
    const std::string out = (tree / "stdout.txt").string();
    const std::string err = (tree / "stderr.txt").string();
    const std::string command =
        prefix + "'" + KORVO_VIEW_PROGRAM + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // A program ended by a signal is reported as 128 plus its number, as shells do: signal 9 gives
    // 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contentsOf(out), contentsOf(err)};
}

TEST(KorvoView, WritesAScreenshotAfterTheGivenSimulatedTime) {
    KorvoTest::TempTree tree;
    const std::string png = (tree / "arm.png").string();
    const ProgramRun run = runView(tree, "'" + kArm + "' --seconds 0.5 --screenshot '" + png + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote " + png + " at t = 0.5 s\n");
    Picture picture(png);
    ASSERT_TRUE(picture.valid());
    EXPECT_GT(picture.coverage(), 0.05);
}

// korvo_view serving a controller steps once per control request; a reset
// request starts the model again.
TEST(KorvoView, ServesAControllerInLockStep) {
    KorvoTest::TempTree tree;
    const std::string png = (tree / "served.png").string();
    // Binding an ipc endpoint creates this file, so its presence tells the test that the program
    // is listening.
    const auto socketFile = tree / "zimo.ipc";
    const std::string endpoint = "ipc://" + socketFile.string();
    // Written by the program thread and read only after the join; the atomic flag is what the two
    // threads share while it runs.
    ProgramRun run;
    std::atomic<bool> ended{false};
    // Ended by `timeout` only should the exchange hang: it waits for controls.
    std::thread program([&] {
        // 0.05 s is three steps of 1/60 s, which the three controls after the reset supply. The
        // step before the reset does not count towards it.
        run = runView(tree, "'" + kArm + "' --serve '" + endpoint + "' --seconds 0.05 --screenshot '" + png + "'",
                      "timeout 300 ");
        ended = true;
    });
    // However long the program takes to load the model and bind (a
    // sanitized one on a loaded machine takes many seconds), the test waits
    // for it: for the endpoint before the first request, then for each reply,
    // as long as the program runs.
    while (!ended && !std::filesystem::exists(socketFile)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int replies = 0;
    try {
        KorvoZanTest::Controller controller(endpoint);
        auto reply = [&] {
            while (!controller.replyWaiting()) {
                // Turns a program that has ended early into a test failure instead of an endless
                // wait.
                if (ended) throw std::runtime_error("the program ended without replying");
            }
            const auto type = controller.replyMessage()->messageType();
            ++replies;
            return type;
        };
        auto control = [&] {
            controller.send(KorvoZanTest::Frames::control().SerializeAsString());
            return reply();
        };
        EXPECT_EQ(control(), zimo::protobuf::SensorMessageType);
        controller.send(KorvoZanTest::Frames::reset());
        EXPECT_EQ(reply(), zimo::protobuf::ResetMessageType);
        for (int request = 0; request < 3; ++request) {
            EXPECT_EQ(control(), zimo::protobuf::SensorMessageType);
        }
    } catch (const std::exception& error) {
        // Caught here so that the join below is still reached; destroying a thread that was not
        // joined would terminate the test program.
        ADD_FAILURE() << error.what() << " after " << replies << " replies";
    }
    program.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, testing::HasSubstr("Wrote " + png + " at t = 0.05 s\n")) << "three steps after the reset";
    EXPECT_TRUE(Picture(png).valid());

    // "nowhere" names no transport, so the bind fails and the program exits with 1 instead of
    // waiting for a controller.
    const ProgramRun unbound = runView(tree, "'" + kArm + "' --serve 'nowhere' --screenshot '" + png + "'");
    EXPECT_EQ(unbound.status, 1);
    EXPECT_THAT(unbound.err, testing::StartsWith("korvo_view: cannot serve on nowhere: "));
}

TEST(KorvoView, SaysWhyItDrawsNothing) {
    KorvoTest::TempTree tree;
    // The link has a mass and an inertia but neither a visual nor a collision element, which gives
    // a body with nothing to draw.
    tree.write("robot.urdf",
               "<robot name=\"r\"><link name=\"base\"><inertial><mass value=\"1\"/><inertia ixx=\"0.1\" "
               "iyy=\"0.1\" izz=\"0.1\" ixy=\"0\" ixz=\"0\" iyz=\"0\"/></inertial></link></robot>\n");
    const std::string robot = tree.write("robot.korvo", "import @\"robot.urdf\" as R\nScene is R\n").string();
    const std::string driveline = std::string(KORVO_SOURCE_DIR) + "/examples/models/driveline.korvo";
    for (const auto& [model, why] :
         {std::pair(driveline, "Nothing is drawn: the model has no 3-D body (Physics3D.Bodies.RigidBody); "
                               "one-dimensional parts such as shafts and drive trains have no shape to draw"),
          std::pair(robot, "Nothing is drawn: no body of the model has a shape or a visual geometry to draw "
                           "(Scene.base)")}) {
        // Having nothing to draw is not an error: the status is 0. The two streams are searched
        // together, so the test does not fix which one carries the message.
        const ProgramRun run = runView(tree, "'" + model + "' --screenshot '" + (tree / "empty.png").string() + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE((run.out + run.err).find(why), std::string::npos) << run.out << run.err;
    }
    // The counter-check: a model that has shapes must not bring up the message.
    const ProgramRun arm = runView(tree, "'" + kArm + "' --screenshot '" + (tree / "arm.png").string() + "'");
    EXPECT_EQ((arm.out + arm.err).find("Nothing is drawn"), std::string::npos);
}

TEST(KorvoView, RefusesWhatItCannotShow) {
    KorvoTest::TempTree tree;
    const std::string missing = (tree / "absent.korvo").string();
    const ProgramRun absent = runView(tree, "'" + missing + "' --screenshot '" + (tree / "a.png").string() + "'");
    // Status 1 stands for a model that fails to load, as opposed to the 2 that a wrong command
    // line gives below.
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, "korvo_view: File does not exist: " + missing + "\n");

    // In turn: no model, a negative time, an option without its value, an unknown option and a
    // second model.
    for (const std::string& arguments : {std::string(), "'" + kArm + "' --seconds -1", "'" + kArm + "' --seconds",
                                         "'" + kArm + "' --colour red", "'" + kArm + "' '" + kArm + "'"}) {
        const ProgramRun run = runView(tree, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_THAT(run.err, testing::StartsWith("usage: korvo_view [-h] [--version] ")) << arguments;
        EXPECT_THAT(run.err, testing::HasSubstr("\nkorvo_view: error: ")) << arguments;
    }
}

}  // namespace
