/*
 * Keeps a section of a manual page and two tables of test names in step, without exercising the
 * described behaviour itself. Each row pairs words of the page with the tests that stand for them:
 * one table is matched to sentences by their opening, the other to quoted texts and control names
 * exactly. Each test reads the page anew, compares it with its table in both directions, and hands
 * the rows to a shared check that looks names up in GoogleTest's registry, so this must be built
 * into the program whose tests it names without a prefix. The tests share only constant tables and
 * run in either order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/ManualPage.h"

// The help page's section "When Quilwright starts again" held to the
// program: every sentence of it by a test that exercises what it says, and
// every text it quotes from the screen or the disk, and every control it
// names, by a test that checks it against what the program shows. A
// sentence or a quote added to the section, or changed, without a test
// that holds it fails here; so does a holder renamed or gone.
namespace StartsAgainHelp
{
namespace
{
// The heading handed to the page reader, and the name both tests print when nothing comes back for
// it. Rename the heading on the page and here together.
constexpr char kSection[] = "When Quilwright starts again";

// What the section says and the tests that hold it: a test of this
// program as "Suite.Test", one of another as "test_project:Suite.Test".
struct cHeld
{
    // Read differently by the two tables. In kSentences it is the beginning of a sentence, long
    // enough that no other sentence starts the same way; in kQuotes it is the whole text, compared
    // character by character. Emphasis is written with its asterisks in both. It points at a
    // string literal, so nothing here owns or frees it.
    const char* said;
    // At least one name is required, and one is enough. The colon decides how a name is treated:
    // without it the name must be registered in this program, spelled exactly as "Suite.Test";
    // with it the name is taken as written, because the other program's tests are not in this
    // registry. After renaming a test in test_project, search for its old name here by hand.
    std::vector<const char*> holders;
};

// Each sentence, by its opening words.
const cHeld kSentences[] = {
    {"Quilwright opens the project you had open last.",
     {"AutoSaveOfferTest.WorkRecoveredOrDeclinedAtAStartStaysWholeOverTheNextTwoStarts"}},
    {"Closing it with changes you have not saved",
     {"AutoSaveOfferTest.WorkRecoveredOrDeclinedAtAStartStaysWholeOverTheNextTwoStarts",
      "DamagedSaveStartTest.TheAnswerThatOpensASaveKeepsTheAutoSaveAsideAndANoticeWritesNothingOverTheNextTwoStarts",
      "LogOutCloseTest.ALogOutWhileTheAnswerKeepsTheDeclinedVersionAsideLosesNothingOverTheNextTwoStarts"}},
    {"Saving the project ends the question",
     {"AutoSaveOfferTest.WorkRecoveredOrDeclinedAtAStartStaysWholeOverTheNextTwoStarts"}},
    {"Changes a start cannot open whole",
     {"AutoSaveOfferTest.AnAutoSaveThatIsNotWholeIsToldAtEachStartAndNoStartWritesOverTheNextTwoStarts",
      "DamagedSaveStartTest.TheAnswerThatOpensASaveKeepsTheAutoSaveAsideAndANoticeWritesNothingOverTheNextTwoStarts",
      "SyncedComputersTest.AStartWhileASyncBringsTheOtherComputersAutoSaveWritesNothingAndItIsOfferedOnBoth"}},
    {"Where changes closed on two computers apart stand side by side",
     {"AutoSaveOfferTest.AnOfferBesideOtherAutoSavesSaysHowManyAndSinceWhenAndItsTakeKeepsThemAside",
      "TwoComputersTrialTest.RoundsOfBothClosingApartKeepEachChangeNotTakenAsideAndLeaveNoneHidden"}},
    {"Nothing that still reads is let go without your word.",
     {"DamagedSaveStartTest.ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts",
      "AutoSaveOfferTest.AChangedCloseBesideTheNewestWholeAutoSaveDeclinedOrNotLosesNeitherOverTheNextTwoStarts"}},
    {"What a close or a *Save* would otherwise replace unasked",
     {"AutoSaveOfferInstancesTest.ACloseBesideAnotherRunsAutoSaveLosesNeitherOverTheNextStarts",
      "test_project:KeptVersionsTest.AKeptFolderIsNamedByWhenItsVersionWasMadeSoEveryComputerNamesItAlike",
      "AutoSaveOfferInstancesTest.WhereNoLockGuardsAProjectASaveAndAnotherWindowsCloseNeverHideEachOther",
      "DamagedSaveStartTest.ASaveAfterSaveBeforeKeepsTheNewerAutoSaveAsideBesideTheDamagedLastSaveOverTheNextTwoStarts",
      "DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts",
      "DamagedSaveStartTest.HalfASyncedSaveOpensAsItIsSaidSoAndSaveKeepsTheSaveBeforeOverTheNextTwoStarts"}},
    {"*Save* says so on the status bar",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts",
      "KeptNoticeTrialTest.ASaveThatKeepsAsideAndALoadOfTheKeptRowAreToldWholeOnTheBarEachForItsTime",
      "KeptNoticeTrialTest.OnThePhoneASaveThatKeepsAsideAndALoadOfTheKeptRowAreToldWholeInPartsEachForItsTime",
      "StatusBarTest.AKeptNoticeTheLineCannotHoldShowsWholeInPartsEachForItsTimeAndATapShowsTheNext"}},
    {"The *Project* tab lists each kept version",
     {"test_project:FileBrowserTest.AProjectsKeptVersionsAreRowsUnderItTheNewestFirstEachChoosingItsOwn",
      "test_project:FileBrowserTest.AKeptRowSaysItsTimeOnceAsAPersonReadsIt",
      "test_project:FileBrowserTest.AKeptRowDeletesItsVersionAloneOnceTheUserSaysSoOfTheOpenProjectToo",
      "test_project:FileBrowserTest.AKeptFolderNamedWithBackslashesIsDeletedByItsRowOrWithAllAndLeavesNoTemporary",
      "ProjectPageBrowserTest.AKeptVersionOfTheOpenProjectIsDeletedAloneAndTheProjectStaysOpenOverTheNextTwoStarts"}},
    {"Its row's details say when it was made",
     {"test_project:ProjectPageTest.AKeptVersionsSizeIsWhatItsFolderHoldsTheSameOnEveryRowAndInTheQuestion",
      "test_project:FileBrowserTest.AProjectsKeptVersionsAreRowsUnderItTheNewestFirstEachChoosingItsOwn"}},
    {"A kept version that does not read",
     {"test_project:ProjectPageTest.AKeptVersionOpensToldWhereItChangedAndOneThatDoesNotReadLeavesTheOpenProjectAsItWas",
      "test_project:FileBrowserTest.AProjectsKeptVersionsAreRowsUnderItTheNewestFirstEachChoosingItsOwn",
      "test_project:KeptVersionsTest.AKeptFolderMissingADocumentItsVersionNeedsDoesNotReadAsADamagedOneDoesNot",
      "test_project:ProjectPageTest.AKeptVersionIsNamedAsItsRowNamesItInEveryWordAboutIt"}},
    {"Where a project holds two or more",
     {"test_project:FileBrowserTest.AProjectsKeptVersionsAreCountedSizedAndLetGoInOneActAfterOneQuestion",
      "test_project:ProjectPageTest.AKeptVersionsSizeIsWhatItsFolderHoldsTheSameOnEveryRowAndInTheQuestion"}},
    {"A version kept already is not kept twice",
     {"test_project:KeptVersionsTest.AVersionKeptAsideOpensAsItWasAndIsNotKeptTwice",
      "DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"While a project holds kept versions",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts",
      "DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts",
      "KeptNoticeTrialTest.ASaveThatKeepsAsideAndALoadOfTheKeptRowAreToldWholeOnTheBarEachForItsTime"}},
    {"Where a sync tool shares the project between two computers",
     {"TwoComputersHelpTest.ThePageNamesEachKindOfRowOfAProjectItsDetailsAndEachButtonBesideIt"}},
    {"If the project you had open last is no longer there",
     {"StartupPageTest.ARecentProjectNotFoundIsSaidOnceAndNotAgainOverTheNextTwoStarts"}},
    {"A project you made with *New* but had not saved yet",
     {"OneRunPerProjectTest.ANewProjectKilledBeforeItsFirstSaveOpensByItsNameOverTheNextTwoStarts",
      "OneRunPerProjectTest.ANewProjectWhoseFirstSaveAKillCutShortBeforeItsCommitOpensByItsNameOverTheNextTwoStarts"}},
    {"Closed without a change, a new project leaves nothing behind",
     {"OneRunPerProjectTest.ANewProjectClosedUntouchedIsNeverToldMissingOverTheNextTwoStarts"}},
    {"A project that is there but does not open",
     {"StartupPageTest.ARecentProjectThatDoesNotLoadGivesWayToANewUntitledOne",
      "DamagedSaveStartTest.ALastSaveOfANewerVersionIsNeverTakenForDamageOverTheNextTwoStarts"}},
    {"A project is open in one Quilwright window at a time.",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"If another window has it open",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"There *Load* does not open such a project either",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"A window on another computer",
     {"test_project:ProjectPageTest.AProjectOpenInAnotherWindowIsNotOpenedAndTheCurrentOneStays"}},
    {"If no folder can be made for a new project",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost"}},
    {"Closing such a project with changes asks first",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost"}},
    {"If the folder of the open project cannot be written",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlySaveAndTheCloseSayWhyAndSaveAsKeepsTheWork"}},
    {"Closing the project with changes asks the same",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlySaveAndTheCloseSayWhyAndSaveAsKeepsTheWork"}},
    {"You learn it before you work, too",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlyEachStartSaysSoOnceOnScreenAndInTheErrorOutput"}},
    {"Where no lock can guard a project",
     {"OneRunPerProjectTest.WhereNoLockGuardsAProjectACloseOverASaveItNeverSawAsksAndSaveAsKeepsItsWork",
      "ExitSaveFailureTest.TheErrorOutputCallsTheClosesQuestionAQuestionOnce"}},
    {"When the session ends while it asks",
     {"LogOutCloseTest.ALogOutWhileTheCloseAsksAboutAnotherWindowsSaveKeepsTheChangesOverTheNextTwoStarts"}},
    {"When a file of your last save is damaged",
     {"DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts"}},
    {"When a file of your last save still reads",
     {"DamagedSaveStartTest.ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts"}},
    {"A list that no longer tells of the files beside it",
     {"test_project:cSaveVersionsTest.ASaveWithoutARecordIsJudgedByItsReadingAsBefore",
      "test_project:SaveHearingTest.EachRuleOfTheHearingHoldsItsRows"}},
    {"Where it still names some of them as they are and others not",
     {"DamagedSaveStartTest.HalfASyncedSaveOpensAsItIsSaidSoAndSaveKeepsTheSaveBeforeOverTheNextTwoStarts"}},
    {"Where only the save before's list",
     {"test_project:TrueWordsTest.ChangedIsSaidOnlyOfADocumentThatReadsAndDiffersFromItsRecordDamagedOnlyOfOneThatDoesNot",
      "test_project:SaveHearingTest.EachRuleOfTheHearingHoldsItsRows"}},
    {"When the sound bank of your last save does not load",
     {"DamagedSaveStartTest.ABankNoSaveHoldsIsSaidWithWhatPlaysInItsPlaceAndSaveEndsTheAlertOverTheNextTwoStarts"}},
    {"Closing without a change writes nothing",
     {"DamagedSaveStartTest.WhatOpenedInPlaceOfTheLastSaveIsKeptOnlyOnceChangedAndOfferedForWhatItHoldsOverTheNextStarts",
      "AutoSaveOfferTest.AChangedCloseBesideTheNewestWholeAutoSaveDeclinedOrNotLosesNeitherOverTheNextTwoStarts"}},
    {"Closing with changes keeps them beside the last save",
     {"DamagedSaveStartTest.WhatOpenedInPlaceOfTheLastSaveIsKeptOnlyOnceChangedAndOfferedForWhatItHoldsOverTheNextStarts",
      "DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"A project saved with a newer version of Quilwright",
     {"DamagedSaveStartTest.ALastSaveOfANewerVersionIsNeverTakenForDamageOverTheNextTwoStarts"}},
    {"When the damage came after a close had kept your changes",
     {"DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"Where nothing of the last save is left",
     {"DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"Changes kept beside a save that another came in place of since",
     {"SyncedComputersTest.AnAutoSaveMadeOverASaveReplacedSinceIsOfferedWithBothAnswersAndKeptAsideByTheOther",
      "SyncedComputersTest.ALogOutWhileTheCloseAsksAboutASyncedSaveKeepsTheChangesOfferedOverTheNextTwoStarts"}},
    {"Where nothing tells which save your kept changes were made over",
     {"DamagedSaveStartTest.AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts"}},
    {"Where the save your kept changes were made over has since been kept aside",
     {"test_project:TrueWordsTest.AnAutoSaveOverASaveNowKeptAsideIsOfferedSayingSoOverTwoStarts"}},
    {"The rows of a project's last save",
     {"test_project:ProjectPageTest.EachRowOfAProjectSaysWhenAndWhatItsVersionHoldsAndAnAutoSaveWhetherItReads"}},
    {"An auto-saved version that does not read says why when you choose its row",
     {"test_project:ProjectPageTest.AnAutoSaveRowThatDoesNotReadLeavesTheOpenProjectAsItWas"}},
    {"Where no save of a project reads at all",
     {"DamagedSaveStartTest.WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays",
      "test_project:StartDecisionTest.WhereNoSaveReadsTheKeptVersionIsOfferedWhicheverDocumentIsCutOrMissing"}},
};

// Each text quoted, and each control named, as "*Save*".
const cHeld kQuotes[] = {
    {"Quilwright automatically saved a more recent version.",
     {"OneRunPerProjectTest.ARestartDuringASlowCloseWaitsForItAndOffersWhatItKeptOverTheNextTwoStarts"}},
    {"Do you wish to load the auto saved version?",
     {"OneRunPerProjectTest.ARestartDuringASlowCloseWaitsForItAndOffersWhatItKeptOverTheNextTwoStarts",
      "DamagedSaveStartTest.AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts"}},
    {"Since 15/12/2026 09:30, 3 versions were auto-saved: load the newest?",
     {"AutoSaveOfferTest.AnOfferBesideOtherAutoSavesSaysHowManyAndSinceWhenAndItsTakeKeepsThemAside"}},
    {"*Auto Save*",
     {"DamagedSaveStartTest.AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts"}},
    {"*My Last Save*",
     {"DamagedSaveStartTest.AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts"}},
    {"Kept/2026-12-16 10.22.31 UTC 7a1203f9",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"*Save*",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"Saved: the last save of 'My Song' is kept aside, on the project page",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts",
      "DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts"}},
    {"*Project*", {"SetupUITest.FourTabsAsWideAsAQuarterOfTheScreenButNeverMoreThan160"}},
    {"My Song.prj (kept 16/12/2026 10:22)",
     {"test_project:FileBrowserTest.AProjectsKeptVersionsAreRowsUnderItTheNewestFirstEachChoosingItsOwn",
      "test_project:FileBrowserTest.AKeptRowSaysItsTimeOnceAsAPersonReadsIt"}},
    {"My Song.prj",
     {"test_project:ProjectPageTest.EachRowOfAProjectSaysWhenAndWhatItsVersionHoldsAndAnAutoSaveWhetherItReads"}},
    {"My Song.prj (bak)",
     {"test_project:ProjectPageTest.EachRowOfAProjectSaysWhenAndWhatItsVersionHoldsAndAnAutoSaveWhetherItReads"}},
    {"My Song.prj (autosave)",
     {"test_project:ProjectPageTest.EachRowOfAProjectSaysWhenAndWhatItsVersionHoldsAndAnAutoSaveWhetherItReads",
      "test_project:ProjectPageTest.AnAutoSaveRowThatDoesNotReadLeavesTheOpenProjectAsItWas"}},
    {"My Song.prj (3 kept versions)",
     {"test_project:FileBrowserTest.AProjectsKeptVersionsAreCountedSizedAndLetGoInOneActAfterOneQuestion"}},
    {"*Load*",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"*Export QPK*", {"test_project:ProjectPageTest.AnExportedArchiveSaysItLeavesOutTheKeptVersionsAndHowMany"}},
    {"*Delete*",
     {"test_project:FileBrowserTest.AKeptRowDeletesItsVersionAloneOnceTheUserSaysSoOfTheOpenProjectToo",
      "ProjectPageBrowserTest.AKeptVersionOfTheOpenProjectIsDeletedAloneAndTheProjectStaysOpenOverTheNextTwoStarts"}},
    {"'My Song' holds a kept version: the project page lists it.",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"'My Song' was not found: a new project opened",
     {"StartupPageTest.ARecentProjectNotFoundIsSaidOnceAndNotAgainOverTheNextTwoStarts"}},
    {"*New*",
     {"DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"Failed to load project 'My Song'",
     {"DamagedSaveStartTest.ALastSaveOfANewerVersionIsNeverTakenForDamageOverTheNextTwoStarts"}},
    {"Waiting for another Quilwright window to finish with 'My Song'",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"Waiting for another Quilwright window (process 4711) to finish with 'My Song'",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"*Cancel*", {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"'My Song' is open in another Quilwright window.",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"'My Song' is open in another Quilwright window (process 4711).",
     {"OneRunPerProjectTest.ASecondWindowWaitsForTheProjectTheFirstHasOpenOverTheNextTwoStarts"}},
    {"'My Song' is open in Quilwright on 'studio' (process 4711).",
     {"test_project:ProjectPageTest.AProjectOpenInAnotherWindowIsNotOpenedAndTheCurrentOneStays"}},
    {"No Folder for Project 'Untitled'",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost"}},
    {"Couldn't create a folder for the project: Permission denied.",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost"}},
    {"Keep your work with Save As, in a folder you can write to.",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost",
      "ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlyEachStartSaysSoOnceOnScreenAndInTheErrorOutput"}},
    {"*Save As...*",
     {"ProjectFolderStartTest.WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost",
      "DamagedSaveStartTest.AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts"}},
    {"Couldn't write into the project's folder: Permission denied.",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlySaveAndTheCloseSayWhyAndSaveAsKeepsTheWork"}},
    {"Project 'My Song' Is Read-Only",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlyEachStartSaysSoOnceOnScreenAndInTheErrorOutput"}},
    {"Changes can't be saved into its folder: Permission denied.",
     {"ProjectFolderStartTest.WhereTheProjectsOwnFolderIsReadOnlyEachStartSaysSoOnceOnScreenAndInTheErrorOutput"}},
    {"'My Song' was saved elsewhere since this window opened it.",
     {"OneRunPerProjectTest.WhereNoLockGuardsAProjectACloseOverASaveItNeverSawAsksAndSaveAsKeepsItsWork"}},
    {"*Don't Save*", {"ExitSaveFailureTest.AFullDiskHoldsTheCloseUntilTheUserChoosesAndTheLastSaveStays"}},
    {"Last Save Damaged",
     {"DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts"}},
    {"Its song is damaged, so the save before opened:",
     {"DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts"}},
    {"the last save's changes are lost. Save keeps this version.",
     {"DamagedSaveStartTest.ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts"}},
    {"Last Save Changed",
     {"DamagedSaveStartTest.ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts"}},
    {"Its song has changed since it was saved, so the save before opened:",
     {"DamagedSaveStartTest.ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts"}},
    {"Save keeps this version, and the last save aside.",
     {"DamagedSaveStartTest.ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts"}},
    {"Its song and project settings have changed since they were saved:",
     {"DamagedSaveStartTest.HalfASyncedSaveOpensAsItIsSaidSoAndSaveKeepsTheSaveBeforeOverTheNextTwoStarts"}},
    {"they opened as they are now. Save keeps this version and the save before.",
     {"DamagedSaveStartTest.HalfASyncedSaveOpensAsItIsSaidSoAndSaveKeepsTheSaveBeforeOverTheNextTwoStarts"}},
    {"Last Save Without Its List",
     {"test_project:TrueWordsTest.ChangedIsSaidOnlyOfADocumentThatReadsAndDiffersFromItsRecordDamagedOnlyOfOneThatDoesNot"}},
    {"Its list of files no longer tells of it, so nothing tells it is whole:",
     {"test_project:TrueWordsTest.ChangedIsSaidOnlyOfADocumentThatReadsAndDiffersFromItsRecordDamagedOnlyOfOneThatDoesNot"}},
    {"it opened as it is. Save keeps this version and the save before.",
     {"test_project:TrueWordsTest.ChangedIsSaidOnlyOfADocumentThatReadsAndDiffersFromItsRecordDamagedOnlyOfOneThatDoesNot"}},
    {"Sound Bank Not Loaded",
     {"DamagedSaveStartTest.ABankNoSaveHoldsIsSaidWithWhatPlaysInItsPlaceAndSaveEndsTheAlertOverTheNextTwoStarts"}},
    {"'Kest.bnk' didn't load, so the Project bank opened empty:",
     {"DamagedSaveStartTest.ABankNoSaveHoldsIsSaidWithWhatPlaysInItsPlaceAndSaveEndsTheAlertOverTheNextTwoStarts"}},
    {"its presets play a plain sound. Save keeps this version.",
     {"DamagedSaveStartTest.ABankNoSaveHoldsIsSaidWithWhatPlaysInItsPlaceAndSaveEndsTheAlertOverTheNextTwoStarts"}},
    {"It holds your changes to what opened in place of the last save.",
     {"DamagedSaveStartTest.WhatOpenedInPlaceOfTheLastSaveIsKeptOnlyOnceChangedAndOfferedForWhatItHoldsOverTheNextStarts"}},
    {"Do you wish to load it, or the older save before the last?",
     {"DamagedSaveStartTest.WhatOpenedInPlaceOfTheLastSaveIsKeptOnlyOnceChangedAndOfferedForWhatItHoldsOverTheNextStarts",
      "DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"*Save Before*",
     {"DamagedSaveStartTest.ASaveAfterSaveBeforeKeepsTheNewerAutoSaveAsideBesideTheDamagedLastSaveOverTheNextTwoStarts"}},
    {"The last save is not whole: the auto-saved version is whole and newer.",
     {"DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"The last save is missing: the auto-saved version is whole and newer.",
     {"DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"No save of the project is whole: load the auto saved version.",
     {"DamagedSaveStartTest.AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts"}},
    {"It was auto-saved over an earlier save: the last save came since.",
     {"SyncedComputersTest.AnAutoSaveMadeOverASaveReplacedSinceIsOfferedWithBothAnswersAndKeptAsideByTheOther"}},
    {"Nothing tells which save this version was auto-saved over.",
     {"DamagedSaveStartTest.AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts"}},
    {"It was auto-saved over a save now kept aside: the last save came since.",
     {"test_project:TrueWordsTest.AnAutoSaveOverASaveNowKeptAsideIsOfferedSayingSoOverTwoStarts"}},
    {"Kept Version of 'My Song'",
     {"DamagedSaveStartTest.WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays"}},
    {"No save of it reads: The project file is corrupted.",
     {"DamagedSaveStartTest.WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays"}},
    {"Its newest kept version reads whole: load it?",
     {"DamagedSaveStartTest.WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays"}},
    {"*Kept Version*",
     {"DamagedSaveStartTest.WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays"}},
};

// The one source of page text for both tests, so sentences and quotes are judged on the same
// wording. The sentences are expected to keep their emphasis marked with asterisks: the row
// "*Save* says so on the status bar" matches only a sentence that begins with the asterisk.
std::vector<std::string> Sentences()
{
    // Opened afresh on each call rather than held in a global, so neither test depends on the
    // other having run.
    const cManualPage page("QuilWeb00-Home.html");
    // The result is a vector of strings of its own, so it stays valid once the page object goes
    // out of scope here.
    return page.SentencesUnder(kSection);
}

// Each quote and named control of the section, once.
std::set<std::string> QuotedAndNamed(const std::vector<std::string>& sentences)
{
    // A set, because the same control is named in several sentences: *Save* stands in two of the
    // openings in kSentences alone, yet needs a single row in kQuotes. Where in the section a text
    // stands plays no part in the comparison.
    std::set<std::string> said;
    // Texts are gathered sentence by sentence, so a quote with a full stop inside it, such as "the
    // last save's changes are lost. Save keeps this version.", matches its row only if the split
    // into sentences left it in one piece.
    for (const std::string& sentence : sentences)
    {
        // Quotes go in as they are, with no marks added, which is the form the plain rows of
        // kQuotes have.
        for (const std::string& quote : cManualPage::Quotes(sentence))
            said.insert(quote);
        // The asterisks are put back so that a control and a quoted text of the same words stay
        // two entries: the name Save becomes "*Save*", which is how its row is written. Without
        // them no control would match its row, and each would be reported from both sides.
        for (const std::string& name : cManualPage::Emphasised(sentence))
            said.insert("*" + name + "*");
    }
    // Empty when the section gave no sentences, or when none of them quotes or names something;
    // the caller stops on that before comparing.
    return said;
}

// The tests of this program, as "Suite.Test".
std::set<std::string> TestsOfThisProgram()
{
    // Names are joined into one string so that a holder from a table can be looked up directly,
    // without being split into suite and test.
    std::set<std::string> tests;
    // GoogleTest registers its tests before main runs, so the list is complete whenever a test
    // body asks for it, whichever source file a test was defined in.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    // The total counts registered suites, not those selected for the run. With a filter that runs
    // only this suite, the tests named in the tables are still found; counting the suites to run
    // instead would report nearly every holder as gone.
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite)
    {
        // The registry owns the suite; the reference is used only within this pass of the loop.
        const testing::TestSuite& inSuite = *unit.GetTestSuite(suite);
        // Again the total, so tests left out by a filter count too. The name is the registered
        // one: a test disabled by the DISABLED_ prefix is listed with that prefix and no longer
        // matches its holder, and a parameterised one is listed with its instance, in the form
        // "Prefix/Suite.Test/0". A holder must be spelled the same way.
        for (int test = 0; test < inSuite.total_test_count(); ++test)
            tests.insert(std::string(inSuite.name()) + "." + inSuite.GetTestInfo(test)->name());
    }
    // What this proves is that a test of that name exists in the program, not that it ran or
    // passed in this run.
    return tests;
}

// Shared by both tables, so a holder means the same in each. It uses EXPECT throughout: a bad row
// is reported and the caller goes on to the next, so one run lists them all. A failure is reported
// at a line in here, whichever test called, so the messages carry the row's text to lead back to
// it.
void ExpectHoldersAreTests(const cHeld& held, const std::set<std::string>& tests)
{
    // Needed on its own, since the loop below has nothing to check in an empty list and would let
    // a row without tests pass.
    EXPECT_FALSE(held.holders.empty()) << "no test holds " << held.said;
    // Two ways to pass, tried in order.
    // "test_project:KeptVersionsTest.AVersionKeptAsideOpensAsItWasAndIsNotKeptTwice" contains a
    // colon and is accepted without a lookup.
    // "StartupPageTest.ARecentProjectThatDoesNotLoadGivesWayToANewUntitledOne" has none, so the
    // set must hold it; a set counts a name as 0 or 1, and a single changed letter gives 0.
    for (const char* holder : held.holders)
        EXPECT_TRUE(std::string(holder).find(':') != std::string::npos || tests.count(holder) == 1)
            << holder << ", said to hold \"" << held.said << "\", is no test of this program";
}
} // namespace

// Every sentence of the section opens as exactly one row of the sentences'
// table, and every row opens a sentence there.
TEST(StartsAgainHelpTest, EverySentenceOfTheSectionIsHeldByATestThatExercisesIt)
{
    // Kept in a local because the emptiness check and the matching loop must see the same reading
    // of the page.
    const std::vector<std::string> sentences = Sentences();
    // An ASSERT, unlike the checks after it: with no sentences, every row of the table would be
    // reported as opening none, burying the one cause under dozens of failures.
    ASSERT_FALSE(sentences.empty()) << "the help page has no section \"" << kSection << "\"";
    // How many sentences each row opened, keyed by the row's words. It is a count and not a flag
    // because a row that opens two sentences is as wrong as one that opens none.
    std::map<std::string, int> opened;
    // First direction, from page to table. The same pass fills the counts that the second
    // direction reads.
    for (const std::string& sentence : sentences)
    {
        // Starts again at zero for each sentence, while the counts in the map add up over all of
        // them.
        int rows = 0;
        // Finding at position 0 only means "starts with": the words further on in a sentence do
        // not count. The loop does not stop at the first match, because only by trying every row
        // can it notice two that claim the same sentence.
        for (const cHeld& held : kSentences)
            if (sentence.rfind(held.said, 0) == 0)
            {
                // Counts the match for the sentence, to catch a sentence with no row or with
                // several.
                ++rows;
                // Counts the same match for the row. The first use of a key creates it at 0, so no
                // row has to be entered beforehand.
                ++opened[held.said];
            }
        // 0 means a sentence that is new or whose opening was reworded; 2 or more means that one
        // row's words also begin another's sentence. Cut "Closing it with changes you have not
        // saved" down to "Closing", and the sentences of the four other rows that begin with that
        // word would each be held by 2 rows. Wording after the opening is not compared, so when it
        // changes, check by hand that the holders still fit.
        EXPECT_EQ(rows, 1) << "held by " << rows << " rows: " << sentence;
    }
    // Collected once, as the registry does not change while the tests run, and looked up for each
    // row below.
    const std::set<std::string> tests = TestsOfThisProgram();
    // Second direction, from table to page. It has to come after the loop over the sentences,
    // since a row's count is final only once every sentence has been tried.
    for (const cHeld& held : kSentences)
    {
        // A row no sentence matched has no entry yet; the lookup creates one at 0, and the check
        // fails as intended. In the "Closing" example above that row would stand at 5. A reworded
        // opening therefore shows up twice: the new sentence with 0 rows, and the old row here
        // with 0 sentences.
        EXPECT_EQ(opened[held.said], 1) << "no sentence, or more than one, opens so: " << held.said;
        // Called even when the count above was wrong, so a stale row and a renamed holder are both
        // told in the same run.
        ExpectHoldersAreTests(held, tests);
    }
}

// Every text the section quotes and every control it names is in the
// quotes' table, and every row of it is quoted or named there.
TEST(StartsAgainHelpTest, EveryTextTheSectionQuotesAndEveryControlItNamesIsHeldByATest)
{
    // What the page says, reduced to single entries in the spelling of the table. The sentences
    // themselves are not needed after this.
    const std::set<std::string> said = QuotedAndNamed(Sentences());
    // Stops here for the same reason as in the test above: with nothing gathered, each row of the
    // table would fail separately.
    ASSERT_FALSE(said.empty()) << "the help page has no section \"" << kSection << "\"";
    // The table's texts as a set, filled while the rows are checked, so that the last loop can ask
    // for each text of the page without walking the table again.
    std::set<std::string> held;
    const std::set<std::string> tests = TestsOfThisProgram();
    // From table to page, and at the same time the pass that fills the set; the loop after it
    // relies on every row having been added.
    for (const cHeld& row : kQuotes)
    {
        // Added whether or not the checks below succeed, so a row with a bad holder still counts
        // as present and its text is not also reported as unheld. A text listed in two rows
        // becomes one entry, and both rows have their holders checked.
        held.insert(row.said);
        // The whole text must be equal, not just its beginning: "My Song.prj" and "My Song.prj
        // (bak)" are separate rows, and a match by opening would let the longer one stand in for
        // the shorter. Punctuation counts as well, down to the closing colon or full stop.
        EXPECT_TRUE(said.count(row.said)) << "the section no longer says " << row.said;
        // The same rule for holders as for sentences, so a quote cannot be covered by adding a row
        // with an empty list.
        ExpectHoldersAreTests(row, tests);
    }
    // From page to table: a quote or control added to the section without a row is reported here
    // by its text. Rewording a quote fails on both sides, the old wording in the loop above and
    // the new one here, and changing the row's text to match settles both. The row's tests must
    // then check the new wording too.
    for (const std::string& text : said)
        EXPECT_TRUE(held.count(text)) << "no test holds " << text;
}
} // namespace StartsAgainHelp
