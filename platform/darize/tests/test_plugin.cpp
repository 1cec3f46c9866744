// Window plug-ins: the order in which a client offers a message to its
// plug-ins in both phases, plug-ins that come and go during a walk, and
// which plug-ins the client deletes.
#include <gmock/gmock.h>

#include "platform/darize/plugin.h"

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Both globals outlive a single test, so SetUp resets them; otherwise the exact log and count
// checks would see earlier tests.
std::vector<std::string> g_log;
int g_deleted = 0;

class Client : public WWndPlugInClient {
public:
    LRESULT PLGINDefWindowProc(UINT, WPARAM, LPARAM) override { return 0; }
    CWnd* PLGINGetWnd() override { return &wnd; }
    CWnd wnd;
};

// Logs each call under its name, and in the after phase also the result it was shown, as in "a
// after 42". One made with takes = true answers the before phase with 42.
class Named : public WWndPlugIn {
public:
    explicit Named(std::string name, bool takes = false) : name_(std::move(name)), takes_(takes) {}
    ~Named() override { ++g_deleted; }
    // Runs after the log entry and before the answer, which lets a test change the client's list
    // in the middle of a walk.
    std::function<void()> duringPre;
    BOOL OnPreTrap(UINT, WPARAM, LPARAM, LRESULT* r) override {
        g_log.push_back(name_ + " before");
        if (duringPre) duringPre();
        if (!takes_) return FALSE;
        *r = 42;
        return TRUE;
    }
    BOOL OnPostTrap(UINT, WPARAM, LPARAM, LRESULT* r) override {
        g_log.push_back(name_ + " after " + std::to_string(*r));
        return FALSE;
    }

private:
    std::string name_;
    bool takes_;
};

// A plug-in that answers a command through its own message map.
class MapPlugIn : public WWndPlugIn {
public:
    int commands = 0;
    void OnThing() { ++commands; }
    DECLARE_MESSAGE_MAP()
};
// The class does not override OnPreTrap, so a command gets here only through the default lookup in
// the base class.
BEGIN_MESSAGE_MAP(MapPlugIn, WWndPlugIn)
    ON_COMMAND(0x8123, OnThing)
END_MESSAGE_MAP()

class PlugIns : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_deleted = 0;
    }
};

TEST_F(PlugIns, BeforeStopsAtTheFirstThatTakesTheMessageAndAfterAsksThemAll) {
    Client c;
    auto* a = new Named("a");
    auto* b = new Named("b", true);
    auto* d = new Named("d");
    ASSERT_TRUE(c.AddPlugIn(a, 0));
    ASSERT_TRUE(c.AddPlugIn(b, 0));
    ASSERT_TRUE(c.AddPlugIn(d, 0));
    LRESULT result = 0;
    // The first plug-in logs and declines, the second sets 42 and takes the message, so the third
    // is not asked in this phase.
    EXPECT_TRUE(c.PLGINWndProcHelper(WM_APP, 0, 0, result, PLGIN_PHASE_BEFORE));
    EXPECT_EQ(result, 42);
    // FALSE because each OnPostTrap here declines to change the result; all three are still called
    // and see the 42.
    EXPECT_FALSE(c.PLGINWndProcHelper(WM_APP, 0, 0, result, PLGIN_PHASE_AFTER));
    EXPECT_THAT(g_log, ElementsAre("a before", "b before", "a after 42", "b after 42", "d after 42"));
    EXPECT_EQ(a->GetWnd(), &c.wnd);
    EXPECT_FALSE(c.PLGINWndProcHelper(WM_APP, 0, 0, result, 3)) << "no such phase";
}

TEST_F(PlugIns, APlugInRemovedDuringTheWalkIsNotCalledAndOwnedOnesAreDeleted) {
    // Lives outside the block so that it outlasts the client. Its own destructor runs after the
    // last check and does not count in g_deleted there.
    Named kept("kept");
    {
        Client c;
        auto* first = new Named("first");
        auto* second = new Named("second");
        c.AddPlugIn(first, 0);
        c.AddPlugIn(second, 0);
        ASSERT_TRUE(c.AddPlugIn(&kept, PLGIN_NOTOWNED));
        EXPECT_FALSE(c.AddPlugIn(&kept, PLGIN_NOTOWNED)) << "attached already";
        EXPECT_FALSE(c.AddPlugIn(nullptr, 0));
        // The walk's copy still holds the second plug-in when the first removes it; the check
        // against the live list is what skips it.
        first->duringPre = [&] { c.RemovePlugIn(second); };
        LRESULT result = 0;
        c.PLGINWndProcHelper(WM_APP, 0, 0, result, PLGIN_PHASE_BEFORE);
        EXPECT_THAT(g_log, ElementsAre("first before", "kept before"));
        EXPECT_EQ(g_deleted, 1) << "the removed owned plug-in is deleted";
        EXPECT_EQ(c.GetPlugInCount(), 2);
        // The object is already deleted; the call only looks for its pointer value in the list and
        // finds nothing.
        EXPECT_FALSE(c.RemovePlugIn(second));
    }
    // One was deleted during the walk and one with the client, which makes 2; the plug-in not
    // owned adds nothing.
    EXPECT_EQ(g_deleted, 2) << "the client deletes what it owns and no more";
    EXPECT_EQ(kept.GetClient(), nullptr);
}

TEST_F(PlugIns, TheDefaultBeforePhaseIsThePlugInsMessageMap) {
    Client c;
    auto* p = new MapPlugIn;
    c.AddPlugIn(p, 0);
    LRESULT result = 0;
    EXPECT_TRUE(c.PLGINWndProcHelper(WM_COMMAND, 0x8123, 0, result, PLGIN_PHASE_BEFORE));
    // One id beyond the mapped command, so the map has no entry and the count stays at 1.
    EXPECT_FALSE(c.PLGINWndProcHelper(WM_COMMAND, 0x8124, 0, result, PLGIN_PHASE_BEFORE));
    EXPECT_FALSE(c.PLGINWndProcHelper(WM_PAINT, 0, 0, result, PLGIN_PHASE_BEFORE));
    EXPECT_EQ(p->commands, 1);
}

}  // namespace
