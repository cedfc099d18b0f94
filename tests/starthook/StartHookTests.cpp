// The hook library at work between real processes: this driver is the caller, hook_target.exe
// owns the window the library acts on, and hook_caller.exe is a second caller when one is
// needed. Every test starts a fresh target and ends every process it started, so that the
// library is loaded nowhere between tests.
#include "HookClient.h"
#include "ModulePath.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>

namespace {

struct Process {
    UniqueKernelObject Handle;
    DWORD Id = 0;
};

// program and arguments, the program taken from the driver's own directory.
Process StartProgram(const std::wstring& program, const std::wstring& arguments = L"")
{
    std::wstring commandLine = L"\"" + OwnDirectory() + L"\\" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    Process process;
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &started)) {
        const UniqueKernelObject thread(started.hThread);
        process.Handle.Reset(started.hProcess);
        process.Id = started.dwProcessId;
    }
    return process;
}

void EndProcess(Process& process)
{
    if (!process.Handle)
        return;
    TerminateProcess(process.Handle.Get(), 1);
    WaitForSingleObject(process.Handle.Get(), PatientWait);
    process.Handle.Reset();
}

// The exit code, or STILL_ACTIVE when the process does not end in time.
DWORD WaitForExit(const Process& process)
{
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.Handle.Get(), PatientWait) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.Handle.Get(), &code);
    return code;
}

bool Running(const Process& process)
{
    return WaitForSingleObject(process.Handle.Get(), 0) == WAIT_TIMEOUT;
}

// A hidden dialog of the library ("$subcls$" or "$sbcb$") owned by the given process.
HWND DialogOf(DWORD processId, const wchar_t* caption)
{
    HWND dialog = nullptr;
    while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", caption))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        if (owner == processId)
            return dialog;
    }
    return nullptr;
}

struct Probe {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;

    LRESULT Answer() const { return ProbeAnswer(Msg, WParam, LParam); }
};

constexpr Probe FirstSent = {FirstProbe + 1, 0x001, 0x002};
constexpr Probe SecondSent = {FirstProbe + 2, 0x345, 0x678};
constexpr Probe ThirdSent = {FirstProbe + 3, 0x000, 0xFFF};
constexpr Probe FourthSent = {FirstProbe + 4, 0xABC, 0x000};
constexpr Probe Replacement = {FirstProbe + 0x77, 0x111, 0x222};

class StartHookAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadHookLibrary(Library));
        Target = StartProgram(L"hook_target.exe");
        Windows = FindTargetWindows(Target.Id);
        ASSERT_NE(Windows.Target, nullptr);
        Script = CallbackScript();
        Script.Library = &Library;
        Script.Control = Windows.Control;
    }

    void TearDown() override
    {
        EndProcess(Caller);
        EndProcess(Target);
        Library.Module.Reset();
    }

    LRESULT Send(const Probe& probe) const
    {
        return SendProbe(Windows.Target, probe.Msg, probe.WParam, probe.LParam);
    }

    LRESULT Ask(ControlMessage query) const { return AskTarget(Windows.Control, query); }

    // Subclasses the target with RecordingCallback and waits until the target has taken the
    // request (its procedure may run through the library already, for an earlier caller).
    bool SubclassWithCallback(LONG sendMode, DWORD removeBits = 0)
    {
        if (!Library.SubClass(Windows.Target, RecordingCallback, removeBits, 0, 0, 1))
            return false;
        Library.UseSendMessage(sendMode);
        LetTargetTakeAMessage();
        return Ask(QueryOwnProcedure) == 0;
    }

    LONG Undo() const { return Library.SubClass(nullptr, nullptr, 0, 0, 0, 0); }

    // Style mode with a callback: sets WS_VSCROLL and leaves only the callback dialog behind.
    bool RestyleWithCallback()
    {
        return Library.SubClass(Windows.Target, RecordingCallback, 0, WS_VSCROLL, 0, 0) &&
               PumpUntil([this] { return (GetWindowLongW(Windows.Target, GWL_STYLE) & WS_VSCROLL) != 0; });
    }

    // Starts hook_caller.exe, which subclasses the target and keeps its hook installed until
    // it is killed, taking messages meanwhile ("hold") or not ("hang").
    ::testing::AssertionResult StartCallerThatHolds(const std::wstring& how = L"hold")
    {
        const std::string readyName =
            "LumekHookCaller.Ready." + std::to_string(GetCurrentProcessId());
        const UniqueKernelObject ready(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
        Caller = StartProgram(L"hook_caller.exe",
                              how + L" " + FromAnsi(readyName.c_str(), static_cast<int>(readyName.size())));
        const HANDLE readyOrEnded[] = {ready.Get(), Caller.Handle.Get()};
        if (WaitForMultipleObjects(2, readyOrEnded, FALSE, PatientWait) == WAIT_OBJECT_0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "hook_caller.exe ended with " << WaitForExit(Caller);
    }

    // Lets the target's thread take a posted message, which runs every hook installed on it.
    void LetTargetTakeAMessage() const
    {
        const UniqueKernelObject release = HoldTarget();
        ASSERT_TRUE(release);
        SetEvent(release.Get());
    }

    // Stops the target's thread from taking messages until the returned event is set.
    UniqueKernelObject HoldTarget() const
    {
        const UniqueKernelObject held(
            OpenEventA(SYNCHRONIZE, FALSE, TargetHeldEventName(Target.Id).c_str()));
        UniqueKernelObject release(
            OpenEventA(EVENT_MODIFY_STATE, FALSE, TargetReleaseEventName(Target.Id).c_str()));
        if (!held || !release || !PostMessageW(Windows.Control, HoldThread, 0, 0) ||
            WaitForSingleObject(held.Get(), PatientWait) != WAIT_OBJECT_0)
            return UniqueKernelObject();
        return release;
    }

    HookLibrary Library;
    Process Target;
    Process Caller;
    TargetWindows Windows;
};

struct StyleCase {
    const char* Name;
    LONG ExStyle;
    DWORD Remove;
    DWORD Add;
};

const StyleCase StyleCases[] = {
    {"ClearsPlainBits", 0, WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0},
    {"SetsPlainBits", 0, 0, WS_VSCROLL},
    {"ClearsAndSetsPlainBits", 0, WS_THICKFRAME, WS_HSCROLL},
    {"ClearsExtendedBits", 1, WS_EX_CONTEXTHELP, 0},
    {"SetsExtendedBits", 1, 0, WS_EX_TOOLWINDOW},
    {"ClearsAndSetsExtendedBits", 1, WS_EX_ACCEPTFILES, WS_EX_TOOLWINDOW},
};

void PrintTo(const StyleCase& change, std::ostream* out)
{
    *out << change.Name;
}

class StyleMode : public StartHookAcrossProcesses, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleMode, ChangesTheBitsOnTheTargetsNextMessageThenUnhooksItself)
{
    const StyleCase& change = GetParam();
    const int changed = change.ExStyle ? GWL_EXSTYLE : GWL_STYLE;
    const int untouched = change.ExStyle ? GWL_STYLE : GWL_EXSTYLE;
    const DWORD before = GetWindowLongW(Windows.Target, changed);
    const DWORD untouchedBefore = GetWindowLongW(Windows.Target, untouched);
    ASSERT_EQ(before & change.Remove, change.Remove);
    ASSERT_EQ(before & change.Add, 0u);

    const UniqueKernelObject release = HoldTarget();
    ASSERT_TRUE(release);
    ASSERT_NE(Library.SubClass(Windows.Target, nullptr, change.Remove, change.Add, change.ExStyle, 0), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Windows.Target, changed)), before)
        << "changed before the target's thread took a message";
    SetEvent(release.Get());

    const DWORD expected = (before & ~change.Remove) | change.Add;
    EXPECT_TRUE(PumpUntil([&] { return static_cast<DWORD>(GetWindowLongW(Windows.Target, changed)) == expected; }))
        << std::hex << GetWindowLongW(Windows.Target, changed) << " instead of " << expected;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Windows.Target, untouched)), untouchedBefore);
    // Once only: the bits put back stay back when the target takes further messages.
    SetWindowLongW(Windows.Target, changed, static_cast<LONG>(before));
    LetTargetTakeAMessage();
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Windows.Target, changed)), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, StyleMode, ::testing::ValuesIn(StyleCases),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return info.param.Name; });

TEST_F(StartHookAcrossProcesses, SynchronousModeForwardsEachMessageWhileTheTargetWaits)
{
    ASSERT_TRUE(SubclassWithCallback(1));
    const Probe probes[] = {FirstSent, SecondSent, ThirdSent};
    for (const Probe& probe : probes)
        EXPECT_EQ(Send(probe), probe.Answer()) << "the window's own procedure must still answer";
    ASSERT_EQ(Script.Heard.size(), std::size(probes));
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Script.Heard[i].Msg, probes[i].Msg);
        EXPECT_EQ(Script.Heard[i].WParam, probes[i].WParam);
        EXPECT_EQ(Script.Heard[i].LParam, probes[i].LParam);
        EXPECT_EQ(Script.Heard[i].ProbesSeenByTarget, static_cast<LRESULT>(i))
            << "the window's own procedure must get the message only after the callback";
    }
}

TEST_F(StartHookAcrossProcesses, SetParamsFromTheCallbackReplacesTheMessageOnce)
{
    Script.ReplaceProbe = FirstSent.Msg;
    Script.ReplacementMsg = Replacement.Msg;
    Script.ReplacementWParam = Replacement.WParam;
    Script.ReplacementLParam = Replacement.LParam;
    ASSERT_TRUE(SubclassWithCallback(1));
    EXPECT_EQ(Send(FirstSent), Replacement.Answer());
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_TRUE(WasHeard(FirstSent.Msg)) << "the callback hears the message that arrived";
}

class NotifyMode : public StartHookAcrossProcesses, public ::testing::WithParamInterface<LONG> {};

TEST_P(NotifyMode, ForwardsWithoutWaitingAndKeepsAReplacementPendingUntilSynchronous)
{
    Script.ReplaceProbe = FirstSent.Msg;
    Script.ReplacementMsg = Replacement.Msg;
    Script.ReplacementWParam = Replacement.WParam;
    Script.ReplacementLParam = Replacement.LParam;
    ASSERT_TRUE(SubclassWithCallback(GetParam()));

    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    ASSERT_TRUE(PumpUntil([] { return WasHeard(FirstSent.Msg); }));
    EXPECT_EQ(Script.Heard[0].ProbesSeenByTarget, 1) << "the target must not wait for the callback";
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer()) << "a replacement applied in notify mode";
    EXPECT_TRUE(PumpUntil([] { return WasHeard(SecondSent.Msg); }));

    Library.UseSendMessage(1);
    EXPECT_EQ(Send(ThirdSent), Replacement.Answer()) << "the pending replacement must come now";
    EXPECT_EQ(Send(FourthSent), FourthSent.Answer());
}

INSTANTIATE_TEST_SUITE_P(Flags, NotifyMode, ::testing::Values(0, 2));

TEST_F(StartHookAcrossProcesses, UndoRestoresTheProcedureSilencesTheCallbackAndRemovesBothDialogs)
{
    ASSERT_TRUE(SubclassWithCallback(1));
    const HWND subclassDialog = DialogOf(Target.Id, L"$subcls$");
    const HWND callbackDialog = DialogOf(GetCurrentProcessId(), L"$sbcb$");
    ASSERT_NE(subclassDialog, nullptr);
    ASSERT_NE(callbackDialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(subclassDialog));
    EXPECT_FALSE(IsWindowVisible(callbackDialog));

    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
    EXPECT_FALSE(IsWindow(subclassDialog));
    EXPECT_FALSE(IsWindow(callbackDialog));
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_TRUE(Script.Heard.empty());
    EXPECT_EQ(Undo(), 0) << "nothing left to undo";
}

TEST_F(StartHookAcrossProcesses, UndoLeavesNoHookBehindThatCouldActAgainInTheTarget)
{
    // Subclass mode ignores the masks; a hook acting again after the undo would apply them.
    ASSERT_TRUE(SubclassWithCallback(1, WS_MAXIMIZEBOX));
    ASSERT_EQ(Ask(TakeMessageOnUndo), 1);
    const LONG style = GetWindowLongW(Windows.Target, GWL_STYLE);
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(GetWindowLongW(Windows.Target, GWL_STYLE), style);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

TEST_F(StartHookAcrossProcesses, UndoFromWithinTheCallbackStillDeliversTheMessageOnItsWay)
{
    Script.UndoOnProbe = FirstSent.Msg;
    ASSERT_TRUE(SubclassWithCallback(1));
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
    EXPECT_EQ(DialogOf(Target.Id, L"$subcls$"), nullptr);
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_FALSE(WasHeard(SecondSent.Msg));
}

TEST_F(StartHookAcrossProcesses, UndoWithNothingSubclassedReturnsZeroAndRemovesTheCallbackDialog)
{
    EXPECT_EQ(Undo(), 0);
    ASSERT_TRUE(RestyleWithCallback());
    const HWND callbackDialog = DialogOf(GetCurrentProcessId(), L"$sbcb$");
    ASSERT_NE(callbackDialog, nullptr);
    EXPECT_EQ(Undo(), 0);
    EXPECT_FALSE(IsWindow(callbackDialog));
}

TEST_F(StartHookAcrossProcesses, UnloadingTheLibraryWithoutUndoNeverCallsTheCallback)
{
    ASSERT_TRUE(RestyleWithCallback());
    const HWND callbackDialog = DialogOf(GetCurrentProcessId(), L"$sbcb$");
    ASSERT_NE(callbackDialog, nullptr);
    const size_t heard = Script.MessagesHeard;
    Library.Module.Reset();
    EXPECT_FALSE(IsWindow(callbackDialog));
    EXPECT_EQ(Script.MessagesHeard, heard) << "called while the library was unloading";
}

// Lets this thread take its queued messages, which runs any hook installed on it.
void TakeOwnMessages()
{
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

TEST_F(StartHookAcrossProcesses, AWindowOfTheCallingThreadGetsTwoAndNothingInstalled)
{
    for (const LONG subclass : {0, 1}) {
        SCOPED_TRACE(subclass);
        const UniqueWindow own(CreateWindowExW(0, L"STATIC", L"own", WS_OVERLAPPED, 0, 0, 50, 50,
                                               nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(own);
        const LONG_PTR procedure = GetWindowLongPtrW(own.Get(), GWLP_WNDPROC);
        const LONG style = GetWindowLongW(own.Get(), GWL_STYLE);
        EXPECT_EQ(Library.SubClass(own.Get(), RecordingCallback, 0, WS_VSCROLL, 0, subclass), 2);
        EXPECT_EQ(DialogOf(GetCurrentProcessId(), L"$sbcb$"), nullptr);
        TakeOwnMessages();
        EXPECT_EQ(GetWindowLongPtrW(own.Get(), GWLP_WNDPROC), procedure);
        EXPECT_EQ(GetWindowLongW(own.Get(), GWL_STYLE), style);
    }
}

TEST_F(StartHookAcrossProcesses, ANonWindowGetsZeroAndNothingInstalled)
{
    HWND gone;
    {
        const UniqueWindow window(CreateWindowExW(0, L"STATIC", L"gone", WS_OVERLAPPED, 0, 0, 50, 50,
                                                  nullptr, nullptr, nullptr, nullptr));
        gone = window.Get();
    }
    for (const LONG subclass : {0, 1}) {
        SCOPED_TRACE(subclass);
        EXPECT_EQ(Library.SubClass(gone, RecordingCallback, 0, WS_VSCROLL, 0, subclass), 0);
        EXPECT_EQ(DialogOf(GetCurrentProcessId(), L"$sbcb$"), nullptr);
    }
}

// The caller is gone however it ended (killed as Task Manager does, crashed): the target
// notices by itself and gives the window back its own procedure.
TEST_F(StartHookAcrossProcesses, ACallerKilledWhileSubclassedGetsItsWindowBackByItself)
{
    ASSERT_TRUE(StartCallerThatHolds());
    EndProcess(Caller);

    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_TRUE(PumpUntil([this] { return Ask(QueryOwnProcedure) == 1; }, 2000))
        << "the window still runs through the library of a caller that is gone";
    EXPECT_TRUE(PumpUntil([this] { return DialogOf(Target.Id, L"$subcls$") == nullptr; }, 2000));
    // Windows may unload a hook's library from the target once the hook is gone; the target
    // does here what the system would do.
    Ask(DropHookReference);
    EXPECT_TRUE(PumpUntil([this] { return Ask(QueryLibraryLoaded) == 0; }))
        << "the library stays loaded in the target";
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_TRUE(Running(Target));

    // The next caller, such as the restarted product, takes the window over and lets it go.
    EXPECT_TRUE(SubclassAndConfirm(Library, Windows));
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

// Windows may unload a hook's library from the target once the hook is gone; Wine never does,
// so the target drops that reference itself, as above. What keeps the library loaded then is
// the subclassing's own hold on it, which the undo gives back.
struct LetGoCase {
    const char* Name;
    bool FromCallback;
};

void PrintTo(const LetGoCase& letGo, std::ostream* out)
{
    *out << letGo.Name;
}

class LetGo : public StartHookAcrossProcesses, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(LetGo, TheUndoGivesTheLibraryBackOnceTheWindowNoLongerRunsThroughIt)
{
    ASSERT_TRUE(SubclassWithCallback(1));
    ASSERT_EQ(Ask(DropHookReference), 1) << "the subclassing must hold the library";
    if (GetParam().FromCallback) {
        // The target's procedure still waits in the forward when the undo arrives: the library
        // must stay until it has delivered the message.
        Script.UndoOnProbe = FirstSent.Msg;
        EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
        EXPECT_EQ(Script.LoadedAfterUndo, 1) << "let go while the forward was under way";
    } else {
        EXPECT_NE(Undo(), 0);
    }
    EXPECT_TRUE(PumpUntil([this] { return Ask(QueryLibraryLoaded) == 0; }))
        << "the library stays loaded in the target";
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_TRUE(Running(Target));
}

INSTANTIATE_TEST_SUITE_P(Undos, LetGo,
                         ::testing::Values(LetGoCase{"ByTheCaller", false},
                                           LetGoCase{"FromWithinTheCallback", true}),
                         [](const ::testing::TestParamInfo<LetGoCase>& info) {
                             return info.param.Name;
                         });

// The control of the staging above: where nothing holds the library, it does leave the target.
TEST_F(StartHookAcrossProcesses, TheStagedUnloadUnloadsTheLibraryWhereNoSubclassingHoldsIt)
{
    ASSERT_TRUE(RestyleWithCallback());
    ASSERT_EQ(Ask(QueryLibraryLoaded), 1) << "the hook brought the library into the target";
    EXPECT_EQ(Ask(DropHookReference), 0);
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_TRUE(Running(Target));
}

TEST_F(StartHookAcrossProcesses, AnUndoBeforeTheHookHasActedRemovesTheHook)
{
    const UniqueKernelObject release = HoldTarget();
    ASSERT_TRUE(release);
    ASSERT_NE(Library.SubClass(Windows.Target, RecordingCallback, 0, 0, 0, 1), 0);
    EXPECT_EQ(Undo(), 0) << "nothing was subclassed yet";
    SetEvent(release.Get());

    // The target takes the wake-up message that SubClass posted, then the next one.
    LetTargetTakeAMessage();
    EXPECT_EQ(Ask(QueryOwnProcedure), 1) << "the hook took the window over after the undo";
    EXPECT_EQ(DialogOf(Target.Id, L"$subcls$"), nullptr);
}

// A second caller's SubClass overwrites the shared hook handle while the first caller's hook
// stays installed on the target's thread.
TEST_F(StartHookAcrossProcesses, AnEarlierCallersHookNeitherSubclassesTwiceNorBlocksALaterSubclassing)
{
    ASSERT_TRUE(StartCallerThatHolds());
    // Subclassed twice, the window's forwarding would call itself.
    ASSERT_TRUE(SubclassWithCallback(1));
    const LRESULT seen = Ask(QueryProbesSeen);
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_EQ(Ask(QueryProbesSeen), seen + 1);
    EXPECT_EQ(Script.Heard.size(), 1u);

    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
    LetTargetTakeAMessage();
    EXPECT_EQ(Ask(QueryOwnProcedure), 1) << "the earlier hook acted on the undone request";

    Script.Heard.clear();
    EXPECT_TRUE(SubclassAndConfirm(Library, Windows)) << "the earlier hook kept the target from acting";
    LetTargetTakeAMessage();
    const LRESULT seenNow = Ask(QueryProbesSeen);
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_EQ(Ask(QueryProbesSeen), seenNow + 1);
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

TEST_F(StartHookAcrossProcesses, ASecondCallerProcessSubclassesTheSameWindowAfterAnUndo)
{
    Caller = StartProgram(L"hook_caller.exe", L"cycle");
    ASSERT_EQ(WaitForExit(Caller), 0u) << "the first caller's subclass and undo";
    EXPECT_TRUE(SubclassAndConfirm(Library, Windows));
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

TEST_F(StartHookAcrossProcesses, ACallerEndingWithoutUndoIsCleanedUpByTheLibrary)
{
    Caller = StartProgram(L"hook_caller.exe", L"leave");
    ASSERT_EQ(WaitForExit(Caller), 0u);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
    EXPECT_EQ(DialogOf(Target.Id, L"$subcls$"), nullptr);
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
}

RECT PlaceInParent(HWND child)
{
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

bool SamePlace(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// The caller notes a part of the target before it changes it; the target puts the part back
// when the subclassing ends. Only a part of the subclassed window or another window of its
// thread, only while subclassed.
TEST_F(StartHookAcrossProcesses, APartNotedBeforeItChangedIsPutBackByTheUndo)
{
    const HWND part = FindWindowExW(Windows.Target, nullptr, TargetPartClass, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Library.NotePart(part), 0) << "noted with nothing subclassed";
    ASSERT_TRUE(SubclassWithCallback(1));
    EXPECT_EQ(Library.NotePart(GetDesktopWindow()), 0) << "a window of another thread";
    EXPECT_EQ(Library.NotePart(Windows.Control), 1) << "another window of the target's thread";
    EXPECT_EQ(Library.NotePart(part), 1);
    ShowWindow(part, SW_HIDE);
    SetWindowPos(part, nullptr, 60, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Library.NotePart(part), 1) << "a second note";

    EXPECT_NE(Undo(), 0);
    EXPECT_NE(GetWindowLongW(part, GWL_STYLE) & WS_VISIBLE, 0) << "still hidden";
    EXPECT_TRUE(SamePlace(PlaceInParent(part), TargetPartPlace)) << "moved to the second note";
}

// Another program that loads the library can neither steer the target nor take it from its
// caller: the target hears only the channel that its caller handed it.
TEST_F(StartHookAcrossProcesses, AnotherProgramCannotSteerTheTargetThroughTheLibrary)
{
    ASSERT_TRUE(SubclassWithCallback(1));
    wchar_t title[64] = {};
    GetWindowTextW(Windows.Target, title, 64);

    Caller = StartProgram(L"hook_caller.exe", L"rogue");
    ASSERT_EQ(WaitForExit(Caller), 0u);
    // Taken after everything the other program posted to the target's thread.
    LetTargetTakeAMessage();

    EXPECT_TRUE(Running(Target));
    wchar_t titleAfter[64] = {};
    GetWindowTextW(Windows.Target, titleAfter, 64);
    EXPECT_STREQ(titleAfter, title);
    EXPECT_EQ(Ask(QueryOwnProcedure), 0) << "the forged undo was obeyed";
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer()) << "a forged replacement was applied";
    EXPECT_TRUE(WasHeard(FirstSent.Msg)) << "the caller no longer hears the target";
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

// A caller that stops taking messages holds the target up for a short bound only, and not
// again for every message that follows.
TEST_F(StartHookAcrossProcesses, ACallerThatHangsHoldsTheTargetUpOnlyBriefly)
{
    ASSERT_TRUE(StartCallerThatHolds(L"hang"));
    const DWORD start = GetTickCount();
    const Probe probes[] = {FirstSent, SecondSent, ThirdSent, FourthSent};
    for (const Probe& probe : probes)
        EXPECT_EQ(Send(probe), probe.Answer());
    EXPECT_LT(GetTickCount() - start, 1000u) << "the target waited on its hung caller";
    EXPECT_EQ(Ask(QueryOwnProcedure), 0) << "a caller that hangs is still there";
}

// Another program subclassed the window after the library: the undo leaves its subclass in
// place and the library beneath it, passing messages on, and nothing breaks when that program
// later puts back the procedure it found (the library's).
TEST_F(StartHookAcrossProcesses, AnUndoBeneathAnotherSubclassKeepsThatSubclassWorking)
{
    ASSERT_TRUE(SubclassWithCallback(1));
    ASSERT_EQ(Ask(SubclassOnTop), 1);
    EXPECT_NE(Undo(), 0);
    Ask(DropHookReference);
    EXPECT_EQ(Ask(QueryLibraryLoadedOnceOtherThreadsEnd), 1)
        << "the library left while the window still passes messages to it";
    const LRESULT onTopCalls = Ask(QueryOnTopCalls);
    EXPECT_EQ(Send(FirstSent), FirstSent.Answer());
    EXPECT_GT(Ask(QueryOnTopCalls), onTopCalls) << "the other program's subclass was dropped";
    EXPECT_FALSE(WasHeard(FirstSent.Msg));

    ASSERT_EQ(Ask(RestoreOnTop), 1);
    EXPECT_EQ(Send(SecondSent), SecondSent.Answer());
    EXPECT_TRUE(Running(Target));
    // A later caller takes the window over without subclassing it twice, and gives it back.
    Script.Heard.clear();
    ASSERT_NE(Library.SubClass(Windows.Target, RecordingCallback, 0, 0, 0, 1), 0);
    Library.UseSendMessage(1);
    LetTargetTakeAMessage();
    EXPECT_EQ(Send(ThirdSent), ThirdSent.Answer());
    EXPECT_EQ(Script.Heard.size(), 1u) << "heard more than once: subclassed twice";
    EXPECT_NE(Undo(), 0);
    EXPECT_EQ(Ask(QueryOwnProcedure), 1);
}

} // namespace
