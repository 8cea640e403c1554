#pragma once
// Base of every display, feed and exporter of views. An observer attaches to
// views and is told when a view's layout is known, before and after each row
// message, and when the view is destroyed. Either side's destruction detaches
// the other.
//
// Thread: the thread of the views it watches (TTView.h).

#include <vector>

namespace ravelo {

class CTTView;

class CTTViewObserver {
public:
    CTTViewObserver() = default;
    // Leaves every view it is attached to.
    virtual ~CTTViewObserver();
    CTTViewObserver(const CTTViewObserver&) = delete;
    CTTViewObserver& operator=(const CTTViewObserver&) = delete;

    // The view's layout is known: after every layout message and, at
    // attaching, when the view already has columns.
    virtual void OnViewOpened(CTTView& view) {}
    // The view is about to apply a row message (CTTView::ENotifyCode).
    virtual void OnViewChanging(int code, CTTView& view) {}
    // The view has applied a row message; its changed and removed rows are
    // valid during the call.
    virtual void OnViewUpdate(int code, CTTView& view) = 0;
    // The view is being destroyed; it has already left this observer's list.
    virtual void OnViewDeleted(CTTView& view) {}

    // Nothing for null. Adds the view to the list unless it is there, and
    // always calls the view's AddObserver, so a repeated attach gets the
    // opening notifications again.
    void AttachView(CTTView* view);
    // Nothing for null. Leaves the list and calls the view's RemoveObserver.
    void DetachView(CTTView* view);
    // Called by a view being destroyed: leaves the list, then OnViewDeleted.
    void ForgetView(CTTView* view);

    // The views attached to, in attaching order (not owned).
    const std::vector<CTTView*>& GetViews() const { return m_views; }

private:
    std::vector<CTTView*> m_views;
};

}  // namespace ravelo
