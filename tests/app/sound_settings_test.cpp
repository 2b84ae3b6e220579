// The sound settings on a real main window: its popup menu and the "Sound"
// dialog, and what the real module library mixes with from the next song on.
#include "settings/sound_settings.h"

#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "player/playback.h"
#include "settings/kept_state.h"
#include "settings/playback_settings.h"
#include "support/headless_main_window.h"
#include "support/player_fixture.h"

namespace {

using platform::HeadlessDialog;
using test_support::tapCell;

// Adds the popup menu and a test song to the player fixture. The settings it touches are globals,
// shared by the main window, the dialog and playback.
class SoundSettingsFixture : public player_test::PlayerFixture {
 protected:
  // Puts the globals back even when a test stopped at a failed assertion. Clearing the optional
  // separation and the interpolation flag removes the run's own choice, which would otherwise
  // override the kept settings in the next test.
  ~SoundSettingsFixture() override {
    SoundSettings = defaultSoundSettings;
    PlaybackSettings.separationPercent.reset();
    PlaybackSettings.interpolate = false;
  }

  // The user picks an item of the window's popup menu.
  void pick(HeadlessDialog& window, int item) {
    // The answer has to be waiting before the right click, since the click is what opens the menu.
    windows.answerNextMenu(item);
    window.rightClick({100, 100});
  }

  // Looks in the menu opened last, so a menu must have been opened before. An id that isn't there
  // throws, which ends the test with an error instead of returning something made up. The
  // reference points into the recorded menus.
  const platform::MenuItem& shownItem(int id) const {
    for (const platform::MenuItem& item : windows.menus.back()) {
      if (item.id == id) return item;
    }
    throw std::logic_error("no such item");
  }

  std::string song() { return writeSong("song.mod", {.songName = "Sound", .positionCount = 8, .ticksPerRow = 6}); }
};

TEST_F(SoundSettingsFixture, TheMenuShowsTheSettingsAndPickingOneTogglesIt) {
  runMainWindow([&](CMainDlg&, HeadlessDialog& window) {
    // No answer is queued, so this menu closes without a choice; the check further down relies on
    // that.
    window.rightClick({10, 10});
    ASSERT_EQ(windows.menus.size(), 1u);
    // The sound settings come last, after the strips' commands.
    std::vector<std::u16string> texts;
    for (const platform::MenuItem& item : windows.menus.back()) {
      // Items with the id 0 divide the menu into groups. Starting over at each one leaves only the
      // texts after the last divider, whatever groups come before.
      if (item.id == 0) texts.clear();
      if (item.id != 0) texts.push_back(item.text);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Stereo separation...", u"Interpolated mixing", u"Noise reduction",
                                                  u"Keep the list and settings"}));
    EXPECT_FALSE(shownItem(resource::separationItem).checkable);
    for (int id : {resource::interpolationItem, resource::noiseReductionItem, resource::keepItem}) {
      EXPECT_TRUE(shownItem(id).checkable);
      EXPECT_FALSE(shownItem(id).checked) << id;
    }
    EXPECT_EQ(SoundSettings, defaultSoundSettings) << "closing the menu changed a setting";

    pick(window, resource::interpolationItem);
    EXPECT_TRUE(SoundSettings.interpolate);
    pick(window, resource::noiseReductionItem);
    EXPECT_TRUE(SoundSettings.noiseReduction);
    // The recorded menu is a picture of the moment it opened, so it has to be opened again to see
    // the new check marks.
    window.rightClick({10, 10});
    EXPECT_TRUE(shownItem(resource::interpolationItem).checked);
    EXPECT_TRUE(shownItem(resource::noiseReductionItem).checked);
    // Picking the same item again turns it off and must leave noise reduction alone.
    pick(window, resource::interpolationItem);
    EXPECT_FALSE(SoundSettings.interpolate);
    EXPECT_TRUE(SoundSettings.noiseReduction);
  });
}

TEST_F(SoundSettingsFixture, TheSoundDialogStoresTheSeparationAsItsTrackBarMoves) {
  runMainWindow([&](CMainDlg&, HeadlessDialog& window) {
    struct Shown {
      int minimum, maximum, position;
      std::u16string value, caption;
    } first{}, second{};
    std::vector<int> storedWhileDragging;
    // The script for the dialog is set up before the menu item is picked, as the dialog runs and
    // ends inside that pick.
    windows.onNextDialog([&](HeadlessDialog& sound) {
      auto* bar = static_cast<platform::TrackBarPeer*>(sound.control(resource::separationSlider));
      first = {bar->minimum(), bar->maximum(), bar->position(), sound.control(resource::separationValue)->text(),
               sound.caption()};
      for (int position : {80, 55, 30}) {
        sound.moveTrackBar(resource::separationSlider, position);
        // Read after each move, while the dialog is still open, so a value stored only on closing
        // would show up as wrong.
        storedWhileDragging.push_back(SoundSettings.separationPercent);
      }
      // Ends the drag below the minimum of 0. The setting is expected to be 0 afterwards, not -5.
      sound.moveTrackBar(resource::separationSlider, -5, platform::TB_ENDTRACK);
      sound.pressEscape();
    });
    pick(window, resource::separationItem);
    EXPECT_EQ(windows.dialogsShown.back(), resource::soundDialog);
    EXPECT_EQ(first.minimum, 0);
    EXPECT_EQ(first.maximum, 100);
    EXPECT_EQ(first.position, 100);
    EXPECT_EQ(first.value, u"100%");
    EXPECT_EQ(first.caption, u"Sound");
    EXPECT_EQ(storedWhileDragging, (std::vector<int>{80, 55, 30}));
    EXPECT_EQ(SoundSettings.separationPercent, 0) << "Escape kept what the track bar set last";

    // The second opening shows that the dialog starts from the stored setting: position 0 and
    // "0%", where the first had 100.
    windows.onNextDialog([&](HeadlessDialog& sound) {
      auto* bar = static_cast<platform::TrackBarPeer*>(sound.control(resource::separationSlider));
      second = {bar->minimum(), bar->maximum(), bar->position(), sound.control(resource::separationValue)->text(),
                sound.caption()};
      sound.clickButton(platform::IDOK);
    });
    pick(window, resource::separationItem);
    EXPECT_EQ(second.position, 0);
    EXPECT_EQ(second.value, u"0%");
    // Counts dialogs that opened without a script, so an unexpected message box fails the test.
    EXPECT_EQ(windows.unscriptedDialogs, 0);
  });
}

// What the library mixes with changes when a song starts, never under one that plays.
TEST_F(SoundSettingsFixture, TheLibraryMixesWithTheSettingsFromTheNextSongStarted) {
  const std::string path = song();
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    tapCell(dialog, window, StripCell::Play);
    playOnePeriod();
    // The default of 100 % is the library's full separation of 128.
    EXPECT_EQ(md_pansep, 128);
    EXPECT_EQ(md_mode & (DMODE_INTERP | DMODE_NOISEREDUCTION), 0);

    windows.onNextDialog([](HeadlessDialog& sound) {
      sound.moveTrackBar(resource::separationSlider, 50);
      sound.pressEnter();
    });
    pick(window, resource::separationItem);
    pick(window, resource::interpolationItem);
    pick(window, resource::noiseReductionItem);
    // Gives the library a chance to pick up the changed settings while the song plays; the old
    // separation must still be there afterwards.
    playOnePeriod();
    EXPECT_TRUE(Player_Active()) << "a change stopped the song";
    EXPECT_EQ(md_pansep, 128) << "the song playing changed its sound";

    // Pressing Play again starts the song anew, and this is when the settings are taken over: 50 %
    // of 128 is 64.
    tapCell(dialog, window, StripCell::Play);
    playOnePeriod();
    EXPECT_EQ(md_pansep, 64);
    EXPECT_EQ(md_mode & (DMODE_INTERP | DMODE_NOISEREDUCTION), DMODE_INTERP | DMODE_NOISEREDUCTION);
    // The two sound flags share md_mode with the output format. Assigning the whole value instead
    // of changing single bits would lose stereo or 16 bits.
    EXPECT_TRUE(md_mode & DMODE_STEREO) << "the other mixing flags stay";
    EXPECT_TRUE(md_mode & DMODE_16BITS);
  });
}

// A percentage and the separation the library must get for it, on its scale up to 128.
struct SeparationCase {
  int percent;
  int librarySeparation;
};

class LibrarySeparation : public SoundSettingsFixture, public ::testing::WithParamInterface<SeparationCase> {};

TEST_P(LibrarySeparation, IsThePercentageOfTheLibrarysFullSeparationRounded) {
  const std::string path = song();
  // Set before the window runs and the song starts, so the very first start already has to use it.
  SoundSettings.separationPercent = GetParam().percent;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(md_pansep, GetParam().librarySeparation);
  });
}

// The cases beside the ends tell rounding from cutting off: 99 * 128 / 100 = 126.72 must give 127,
// while 1 * 128 / 100 = 1.28 gives 1.
INSTANTIATE_TEST_SUITE_P(Percentages, LibrarySeparation,
                         ::testing::Values(SeparationCase{0, 0}, SeparationCase{1, 1}, SeparationCase{50, 64},
                                           SeparationCase{99, 127}, SeparationCase{100, 128}),
                         [](const auto& caseInfo) { return "percent" + std::to_string(caseInfo.param.percent); });

// A list plays on into the next song as one stream, with the new sound.
TEST_F(SoundSettingsFixture, TheNextSongOfTheListStartsWithTheNewSettings) {
  // Long enough to be playing still when the menu has been used.
  const std::string first =
      writeSong("first.mod", {.songName = "First", .positionCount = 4, .rowsPerPosition = 32, .ticksPerRow = 6});
  const std::string second = writeSong("second.mod", {.songName = "Second", .positionCount = 8, .ticksPerRow = 6});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, first);
    addFile(dialog, second);
    dialog.m_list.SetCurSel(0);
    tapCell(dialog, window, StripCell::Play);
    pick(window, resource::interpolationItem);
    // If the first song had already ended, the second might have started before the setting
    // changed, and the test would prove nothing.
    ASSERT_EQ(dialog.m_list.GetCurSel(), 0) << "the first song ended too soon";
    // Counted while the first song plays, so that opening the device for that song is not
    // included.
    const std::size_t opensBefore = deviceOpens();
    // Plays until the selection moves to the next song. The limit of 40 periods keeps a list that
    // never moves on from hanging the test.
    for (int period = 0; period < 40 && dialog.m_list.GetCurSel() == 0; ++period) playOnePeriod();
    ASSERT_EQ(dialog.m_list.GetCurSel(), 1) << "the list did not move on";
    EXPECT_TRUE(md_mode & DMODE_INTERP);
    // The new flag must reach the second song without the sound device being opened again, which
    // would break the one stream.
    EXPECT_EQ(deviceOpens(), opensBefore) << "the library started again between the songs";
  });
}

TEST_F(SoundSettingsFixture, TheCommandLinesChoiceIsHeardAndShownUntilTheUserChangesIt) {
  const std::string path = song();
  // Stands for the choice made for this run. It is kept apart from SoundSettings and wins over it
  // until the user changes the same setting.
  PlaybackSettings.separationPercent = 20;
  PlaybackSettings.interpolate = true;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    tapCell(dialog, window, StripCell::Play);
    // 20 * 128 / 100 = 25.6, rounded to 26.
    EXPECT_EQ(md_pansep, 26);
    EXPECT_TRUE(md_mode & DMODE_INTERP);
    window.rightClick({10, 10});
    EXPECT_TRUE(shownItem(resource::interpolationItem).checked);
    // The menu shows the run's choice, yet the settings that are kept must still hold their
    // defaults.
    EXPECT_EQ(SoundSettings, defaultSoundSettings) << "the run's choice went into the settings that are kept";

    int shownSeparation = -1;
    windows.onNextDialog([&](HeadlessDialog& sound) {
      shownSeparation = static_cast<platform::TrackBarPeer*>(sound.control(resource::separationSlider))->position();
      sound.moveTrackBar(resource::separationSlider, 70);
      sound.pressEscape();
    });
    pick(window, resource::separationItem);
    // The toggle has to start from the state shown, which is on, and so turn interpolation off.
    // Starting from the kept setting, which is still off, would turn it on.
    pick(window, resource::interpolationItem);
    // The dialog opened at the run's 20 %, not at the kept default of 100 %.
    EXPECT_EQ(shownSeparation, 20);
    tapCell(dialog, window, StripCell::Play);
    // The user's 70 % now replaces the run's 20 %: 70 * 128 / 100 = 89.6, rounded to 90. The song
    // had to be started again for that.
    EXPECT_EQ(md_pansep, 90);
    EXPECT_FALSE(md_mode & DMODE_INTERP) << "turning interpolation off did not win over the command line";
  });
}

}  // namespace
