// The view list hands out shared and private views; observers attach,
// detach and outlive or die before their views.

#include "framework/views/TTViewList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/kernel/Parameters.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// Each call builds a new set, so views that are shared have to be matched by the content of their
// parameters and not by the object passed in.
CParameters RunParameters(int run)
{
    CParameters parameters;
    parameters.SetInt("run", run);
    return parameters;
}

TEST(ViewListTest, SharedRequestsShareAFittingView)
{
    // Requests run in order on one list, and each row counts on the views left by the rows before
    // it. Moving or inserting a row changes what the sameAs numbers refer to.
    struct Case {
        const char* what;
        const char* name;
        bool isPrivate;
        int run;
        uint32_t grouping;
        int sameAs;  // index of an earlier request it gets the view of; -1 for a new view
    };
    // clang-format off
    const Case cases[] = {
        {"first", "lgView_Results", false, 1, 0, -1},
        {"same request", "lgView_Results", false, 1, 0, 0},
        {"other parameters", "lgView_Results", false, 2, 0, -1},
        {"other grouping", "lgView_Results", false, 1, 1, -1},
        {"other name", "lgView_Laps", false, 1, 0, -1},
        {"name differs in case", "lgview_results", false, 1, 0, -1},
        {"private, though a view fits", "lgView_Results", true, 1, 0, -1},
        {"shared again: never the private one", "lgView_Results", false, 1, 0, 0},
        {"same grouping again", "lgView_Results", false, 1, 1, 3},
    };
    // clang-format on
    CTTViewList list;
    std::vector<CTTView*> views;
    uint32_t nextId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTTView* view = list.GetView(c.name, c.isPrivate, RunParameters(c.run), c.grouping);
        ASSERT_NE(view, nullptr);
        // For a repeated request the pointer itself is compared: the caller has to get the very
        // same view, not an equal one.
        if (c.sameAs >= 0) {
            EXPECT_EQ(view, views[static_cast<size_t>(c.sameAs)]);
        } else {
            // Ids count up from 0 and are used up by new views alone. The table makes six, with
            // ids 0 to 5, so the count checked after the loop is 6.
            EXPECT_EQ(view->GetId(), nextId++);
            EXPECT_EQ(view->GetName(), c.name);
            EXPECT_EQ(view->IsPrivate(), c.isPrivate);
            EXPECT_EQ(view->GetGrouping(), c.grouping);
            EXPECT_TRUE(view->HasSameParameters(RunParameters(c.run)));
            EXPECT_FALSE(view->HasRawRows());
        }
        EXPECT_EQ(list.FindView(view->GetId()), view);
        // Stored for repeated requests too, so that the index into views stays the row number in
        // the table.
        views.push_back(view);
    }
    EXPECT_EQ(list.GetViewCount(), static_cast<int>(nextId));
    // The form without parameters asks with an empty set.
    CTTView* plain = list.GetView("lgView_Results", false, 0);
    EXPECT_EQ(plain->GetParameters().GetTextCount(), 0);
    EXPECT_EQ(list.GetView("lgView_Results", false, CParameters(), 0), plain);
    EXPECT_EQ(list.FindView(1000), nullptr);
}

TEST(ViewListTest, ViewLeftByItsLastObserverIsNotFoundAgain)
{
    CTTViewList list;
    CTTView* first = list.GetView("lgView_Results", false, 0);
    {
        // Leaving is what retires the view, not being without observers: the requests in the test
        // above share views that nobody has attached to.
        CRecordingObserver observer;
        observer.AttachView(first);
        observer.DetachView(first);
    }
    CTTView* second = list.GetView("lgView_Results", false, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetId(), 1u);
    // The retired view is passed over by GetView but still found by its id, so a message that
    // names it can still be resolved.
    EXPECT_EQ(list.FindView(0), first);  // it stays in the list
}

TEST(ViewListTest, AnyViewWaitingUntilItsFirstWholeRowSet)
{
    CTTViewList list;
    EXPECT_FALSE(list.IsAnyViewWaiting());
    CTTView* view = list.GetView("lgView_Results", false, 0);
    // A view waits from its creation, before anyone attaches to it.
    EXPECT_TRUE(list.IsAnyViewWaiting());
    CRecordingObserver observer;
    observer.AttachView(view);
    const CViewWriter writer({{"lgHeader_Pos", kCellInteger}});
    writer.ApplyLayout(*view);
    EXPECT_TRUE(list.IsAnyViewWaiting());
    // The row set is empty and still ends the waiting: what counts is that a whole set came, not
    // that it had rows. The layout before it was not enough.
    writer.ApplyWhole(*view, {}, {});
    EXPECT_FALSE(list.IsAnyViewWaiting());
    // One waiting view is enough for the whole list, although the first has its rows.
    list.GetView("lgView_Laps", false, 0);
    EXPECT_TRUE(list.IsAnyViewWaiting());
}

TEST(ViewListTest, DestroyedViewsTellTheirObservers)
{
    auto list = std::make_unique<CTTViewList>();
    CTTView* results = list->GetView("lgView_Results", false, 0);
    CTTView* laps = list->GetView("lgView_Laps", false, 0);
    CRecordingObserver both;
    CRecordingObserver one;
    both.AttachView(results);
    both.AttachView(laps);
    one.AttachView(laps);
    // Each observer is told once for each of its views, in the order the views were made, and has
    // to drop its pointer to them. Otherwise its list would keep pointers to destroyed views.
    list->DeleteAllViews();
    EXPECT_EQ(list->GetViewCount(), 0);
    EXPECT_EQ(both.TakeCalls(), "deleted 0\ndeleted 1\n");
    EXPECT_EQ(one.TakeCalls(), "deleted 1\n");
    EXPECT_TRUE(both.GetViews().empty());
    EXPECT_TRUE(one.GetViews().empty());

    // Ids are not reused, and the list's destruction deletes what is left.
    CTTView* again = list->GetView("lgView_Results", false, 0);
    // Ids 0 and 1 went to the deleted views. Counting on from 2 keeps a late message for an old
    // view from reaching a new one.
    EXPECT_EQ(again->GetId(), 2u);
    one.AttachView(again);
    list.reset();
    EXPECT_EQ(one.TakeCalls(), "deleted 2\n");
    EXPECT_TRUE(one.GetViews().empty());
}

TEST(ViewListTest, ObserverDestroyedFirstLeavesItsViews)
{
    CTTViewList list;
    CTTView* view = list.GetView("lgView_Results", false, 0);
    CRecordingObserver staying;
    staying.AttachView(view);
    {
        CRecordingObserver leaving;
        leaving.AttachView(view);
        // Attaching twice must not add a second entry, as the view would then keep one pointer to
        // the observer after it is gone.
        leaving.AttachView(view);  // one entry each side
        EXPECT_EQ(view->GetObservers().size(), 2u);
        EXPECT_EQ(leaving.GetViews().size(), 1u);
    }
    // The destroyed observer has taken itself out of the view, and the one that stays is
    // untouched.
    EXPECT_EQ(view->GetObservers(), (std::vector<CTTViewObserver*>{&staying}));
    EXPECT_EQ(view->GetName(), "lgView_Results");
}

TEST(ViewListTest, AttachAndDetachIgnoreNone)
{
    CRecordingObserver observer;
    // Null is accepted and leaves no entry and no call, so callers may pass on a view they did not
    // find.
    observer.AttachView(nullptr);
    observer.DetachView(nullptr);
    EXPECT_TRUE(observer.GetViews().empty());
    EXPECT_EQ(observer.TakeCalls(), "");
}

// A list whose factory makes its own kind of view.
class CMarkedView : public CTTView {
public:
    using CTTView::CTTView;
};

// Overriding CreateView is how a list supplies its own kind of view; GetView keeps the matching
// and the numbering and calls it just for a new view.
class CMarkingList : public CTTViewList {
public:
    std::unique_ptr<CTTView> CreateView(const std::string& name, uint32_t id, bool isPrivate,
                                        const CParameters& parameters, uint32_t grouping, bool rawRows) override
    {
        ++m_created;
        // The view's constructor takes the parameters last, while CreateView has them before the
        // grouping, so the order changes here.
        return std::make_unique<CMarkedView>(name, id, isPrivate, grouping, rawRows, parameters);
    }
    int m_created = 0;
};

TEST(ViewListTest, GetViewCreatesThroughTheFactory)
{
    CMarkingList list;
    CTTView* view = list.GetView("lgView_Results", true, RunParameters(3), 2);
    // dynamic_cast gives null for a plain CTTView, so this fails if GetView makes the view itself
    // and does not go through the factory.
    EXPECT_NE(dynamic_cast<CMarkedView*>(view), nullptr);
    EXPECT_EQ(list.m_created, 1);
    EXPECT_TRUE(view->IsPrivate());
    EXPECT_EQ(view->GetGrouping(), 2u);
}

}  // namespace
}  // namespace ravelo::test
