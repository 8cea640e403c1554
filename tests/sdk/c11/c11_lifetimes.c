/* A C11 caller that releases and makes handles where the library calls it back, calls with handles
   that are gone, verifies appliances that misbehave and connects again after a refused login.
   Prints one line per failed check and ends with 1 when any failed.
     c11_lifetimes PORT SETUP MUTE_PORT CLOSING_PORT VERIFY_MS
   PORT: the test appliance, serving several connections at a time, whose active system setup is
   SETUP and which holds passings of the last hour; MUTE_PORT: one that never answers the hello;
   CLOSING_PORT: one that closes when asked for its description; VERIFY_MS: the verification's time
   (QUELTO_STREAM_TIMEOUTS says the same to the library). The last line names the connections made,
   so that the caller can compare them with what the appliance saw. */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "QueltoSDK.h"
#include "c11_support.h"

/* The address and the setup are filled by main before the first check and only read afterwards,
   also by the forked child, which inherits them. */
static char address[64];
static uint32_t active_setup;
/* Counts the connections that the appliance at PORT should see, refused logins included. A full
   run gives 1 for the child, 8 for the callback rows, 1 for the cleared callbacks, 1 for the
   verification and 2 around the refusal, 13 in all. */
static int connects = 0;

/* One SDK object with its wake-up, pumped by the program's thread. */
struct rig {
    struct wake w;
    zev_sdk* sdk;
};

static void rig_open(struct rig* r, const char* name)
{
    /* Clearing the struct starts the push count at 0. From the allocation on, the library holds
       the address of r->w, so an open rig must not be copied or moved. */
    memset(r, 0, sizeof *r);
    pthread_mutex_init(&r->w.lock, NULL);
    pthread_cond_init(&r->w.signal, NULL);
    r->sdk = zev_sdk_alloc(name, &r->w);
    zev_sdk_notify_messagequeue(r->sdk, on_message_queued);
}

static void rig_close(struct rig* r)
{
    /* The SDK object goes first, since its threads use the lock and signal until it is gone.
       Handles still belonging to it go with it. */
    zev_sdk_dealloc(r->sdk);
    pthread_cond_destroy(&r->w.signal);
    pthread_mutex_destroy(&r->w.lock);
}

/* The condition is never true, so this pumps for the whole time. It serves to let late messages
   arrive before checking that nothing more came. */
static void pump_for(struct rig* r, double seconds) { PUMP_UNTIL(r->sdk, &r->w, 0, seconds); }

static int connect_as(kor_handle* handle, const char* password)
{
    /* Counted before the outcome is known, because a refused login also reaches the appliance.
       Connects that should not be counted, such as the one on a freed handle, call kor_connect
       directly. */
    ++connects;
    return kor_connect(handle, address, "operator", password, 1);
}

/* -- the handle released from inside each kind of callback ------------------------------------- */

enum release_in { IN_CONNECT, IN_STATE, IN_REFUSED_STATE, IN_TIMESYNC, IN_SWITCHED, IN_PICTURE, IN_LOOPS, IN_PASSINGS };

/* The context of both the appliance handle and its event-data handle, so all callbacks of one row
   share the same released flag. */
struct releaser {
    zev_sdk* sdk;
    kor_handle* handle;
    kor_eventdata_handle* events;
    enum release_in where;
    int released;
    int heard_after; /* callbacks of any kind after the release */
    int stale_ok;    /* what the callback saw of its handle right after releasing it */
};

/* Runs inside a callback, so the library is still working for this handle further up the stack
   when the handle goes away. Releasing the owner also releases its event-data handle, which is why
   r->events must answer INT64_MAX here. */
static void release_here(struct releaser* r, kor_handle* handle)
{
    kor_handle_dealloc(r->sdk, handle);
    r->released = 1;
    r->stale_ok = !kor_is_connected(handle) && kor_get_connectionstate(handle) == 0 &&
                  kor_get_hostname(handle) == NULL && kor_eventdata_get_begintime(r->events) == INT64_MAX &&
                  kor_loop_get_count(handle) == 0;
    /* A second release of the same handle does nothing. */
    kor_handle_dealloc(r->sdk, handle);
}

/* Every appliance callback passes through here with its own kind and a flag saying whether this is
   the moment to act. The released test comes first, so any later callback is counted, whatever its
   kind, and no second release is attempted from one. */
static void maybe_release(struct releaser* r, kor_handle* handle, enum release_in where, int now)
{
    if (r->released)
        ++r->heard_after;
    else if (r->where == where && now)
        release_here(r, handle);
}

/* Only a report of being connected triggers the release; a report of the connection ending does
   not. */
static void r_connect(kor_handle* h, bool connected, void* c) { maybe_release(c, h, IN_CONNECT, connected); }
static void r_state(kor_handle* h, uint32_t state, void* c)
{
    struct releaser* r = c;
    /* One callback serves two rows. With IN_STATE the release comes at state 3, during a good
       login; with IN_REFUSED_STATE it comes at state 4, after the wrong password. In the other
       rows IN_STATE does not match r->where, so nothing is released. */
    maybe_release(r, h, r->where == IN_REFUSED_STATE ? IN_REFUSED_STATE : IN_STATE,
                  state == (r->where == IN_REFUSED_STATE ? 4u : 3u));
}
static void r_timesync(kor_handle* h, bool synced, void* c) { maybe_release(c, h, IN_TIMESYNC, synced); }
static void r_switched(kor_handle* h, uint32_t setup, void* c)
{
    struct releaser* r = c;
    /* The setup's picture is not held yet: asking for it fetches it. */
    if (r->where == IN_PICTURE && !r->released)
        check(kor_systemsetuppicture_get_data(h) == NULL, "the picture is not held before it is fetched");
    maybe_release(r, h, IN_SWITCHED, setup == active_setup);
}
static void r_picture(kor_handle* h, const kor_gfxchartimage* image, const uint8_t* data, uint32_t length, void* c)
{
    /* Releases only on a complete picture 96 wide, the width expected from the test appliance. An
       empty report leaves the row waiting until its 15 s are over. */
    maybe_release(c, h, IN_PICTURE, image != NULL && image->width == 96 && data != NULL && length > 0);
}
static void r_loops(kor_handle* h, uint32_t kind, const kor_loop** l, uint32_t n, void* c)
{
    (void)l;
    (void)n;
    /* Kind 0 is the full list, so the release happens while the first set of loops is being handed
       over. */
    maybe_release(c, h, IN_LOOPS, kind == 0);
}
static void r_passings(kor_eventdata_handle* e, uint32_t kind, const kor_passing** p, uint32_t n, void* c)
{
    struct releaser* r = c;
    (void)p;
    /* This callback receives the event-data handle, so it does its own counting and asks for the
       owner. It then releases the appliance handle from within a callback of that owner's event
       data. */
    if (r->released)
        ++r->heard_after;
    else if (r->where == IN_PASSINGS && kind == 0 && n > 0)
        release_here(r, kor_eventdata_get_appliance_handle(e));
}

static void check_release_in_callbacks(void)
{
    static const struct {
        enum release_in where;
        const char* name;
    } rows[] = {
        {IN_CONNECT, "connect"},    {IN_STATE, "connection-state"},  {IN_REFUSED_STATE, "refused login's state"},
        {IN_TIMESYNC, "time-sync"}, {IN_SWITCHED, "setup-switched"}, {IN_PICTURE, "chart-image"},
        {IN_LOOPS, "loop"},         {IN_PASSINGS, "passing"},
    };
    size_t i;
    char what[160];
    for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        /* Each row gets its own SDK object and a zeroed releaser, so a late callback from one row
           cannot be counted in the next. */
        struct rig rig;
        struct releaser r;
        memset(&r, 0, sizeof r);
        rig_open(&rig, "C11 release");
        r.sdk = rig.sdk;
        r.where = rows[i].where;
        r.handle = kor_handle_alloc(rig.sdk, &r);
        /* Every row registers all callbacks, not just the one it tests, because heard_after must
           catch any kind that still arrives after the release. */
        kor_notify_connect(r.handle, r_connect);
        kor_notify_connectionstate(r.handle, r_state);
        kor_notify_timesync(r.handle, r_timesync);
        kor_notify_systemsetup_switched(r.handle, r_switched);
        kor_notify_systemsetuppicture(r.handle, r_picture);
        kor_notify_loop(r.handle, r_loops);
        kor_objectdata_subscribe(r.handle, 2);
        /* The handle is not connected yet and has no appliance time, so the start, one day back,
           comes from the local clock. */
        r.events = kor_eventdata_handle_alloc_live_with_resend(r.handle, realtime_microseconds() - 86400000000LL, &r);
        kor_notify_passing(r.events, r_passings);
        kor_eventdata_subscribe(r.events, 6, 50000, true);
        /* Only the refused row uses the wrong password. The other rows need a login that succeeds
           to reach their callback. */
        connect_as(r.handle, r.where == IN_REFUSED_STATE ? "wrong" : "secret");
        /* Ends as soon as the callback has released the handle. From here on r.handle and r.events
           are stale and may only be given to calls that accept such handles. */
        PUMP_UNTIL(rig.sdk, &rig.w, r.released, 15.0);
        snprintf(what, sizeof what, "the %s callback released its handle", rows[i].name);
        check(r.released, what);
        snprintf(what, sizeof what, "inside the %s callback the released handle gives neutral results", rows[i].name);
        check(r.stale_ok, what);
        /* Whatever was still queued for it reaches no callback. */
        pump_for(&rig, 1.0);
        snprintf(what, sizeof what, "after its release in the %s callback no callback heard of it", rows[i].name);
        check(r.heard_after == 0, what);
        /* The rig and the releaser live in this loop body, so the SDK object has to be gone before
           the iteration ends and their storage with it. */
        rig_close(&rig);
    }
}

/* -- handles made and released inside "cleared" callbacks --------------------------------------- */

enum cleared_act { ACT_NONE, ACT_ALLOC_AND_RELEASE, ACT_RELEASE_APPLIANCE, ACT_RELEASE_SELF };

/* The context of the handles in this section. The test sets act just before the call that clears,
   and the callback leaves its findings in the other fields. */
struct clearing {
    zev_sdk* sdk;
    kor_handle* handle;
    kor_eventdata_handle* spare; /* released from the callback */
    kor_eventdata_handle* made;  /* allocated in the callback */
    kor_handle* other;           /* an appliance handle made and released in the callback */
    enum cleared_act act;
    int cleared;
    int spare_released;
    int other_released_stale;
    /* The size of the last full list. The tests set it to 0 and wait for it to grow, to learn that
       a new list has arrived. */
    uint32_t held;
};

static void on_clear_passings(kor_eventdata_handle* e, uint32_t kind, const kor_passing** p, uint32_t n, void* c)
{
    struct clearing* s = c;
    (void)p;
    if (kind == 0)
        s->held = n;
    /* Kind 4 reports that the kept passings are cleared. All other kinds end here, so the actions
       run only from inside a clear. */
    if (kind != 4)
        return;
    ++s->cleared;
    switch (s->act) {
    case ACT_ALLOC_AND_RELEASE:
        /* Allocating and releasing here changes the appliance handle's list of event-data handles
           while the library is in the middle of clearing one of them. A walk over that list that
           assumed it stays unchanged would break. */
        s->made = kor_eventdata_handle_alloc_live(s->handle, s);
        s->spare_released = kor_eventdata_handle_dealloc(s->handle, s->spare);
        s->other = kor_handle_alloc(s->sdk, s);
        kor_handle_dealloc(s->sdk, s->other);
        /* The handle was released just above, so it must already count as gone inside the same
           callback, without waiting for the queue to be pumped. */
        s->other_released_stale = !kor_is_connected(s->other) && kor_eventdata_handle_alloc_live(s->other, s) == NULL;
        break;
    case ACT_RELEASE_APPLIANCE:
        /* This also takes away e, the event-data handle whose clear is still running, so the
           unsubscribe that led here must return without using it again. */
        kor_handle_dealloc(s->sdk, s->handle);
        break;
    case ACT_RELEASE_SELF:
        /* The process is expected to end in this call. Only the forked child of
           check_release_in_own_clear_aborts sets this action. */
        kor_eventdata_handle_dealloc(s->handle, e);
        break;
    case ACT_NONE:
        break;
    }
    /* The action is used once. Later clears are still counted in cleared but do nothing more. */
    s->act = ACT_NONE;
}

/* A handle connected with its event-data handle holding the passings. */
static kor_eventdata_handle* loaded_passings(struct rig* rig, struct clearing* s)
{
    kor_eventdata_handle* events;
    s->sdk = rig->sdk;
    /* The first call makes and connects the appliance handle; later calls with the same struct
       reuse it and add no connection. After the appliance handle has been released the struct must
       be zeroed before another call, because the stale pointer is not null. */
    if (s->handle == NULL) {
        s->handle = kor_handle_alloc(rig->sdk, s);
        connect_as(s->handle, "secret");
    }
    events = kor_eventdata_handle_alloc_live_with_resend(s->handle, realtime_microseconds() - 86400000000LL, s);
    kor_notify_passing(events, on_clear_passings);
    /* Reset before subscribing, so that a size left over from an earlier handle cannot satisfy the
       wait. */
    s->held = 0;
    kor_eventdata_subscribe(events, 6, 50000, true);
    /* Waits until the list has come and the cache holds all of it. An empty list never meets the
       condition, so the appliance must hold at least one passing from the last day. */
    PUMP_UNTIL(rig->sdk, &rig->w, s->held > 0 && kor_passing_get_count(events) == s->held, 15.0);
    check(s->held > 0, "the event-data handle holds the passings of the last hour");
    return events;
}

static void check_cleared_callbacks(void)
{
    struct rig rig;
    struct clearing s;
    kor_eventdata_handle* events;
    memset(&s, 0, sizeof s);
    rig_open(&rig, "C11 cleared");

    /* An unsubscribe's clear allocates one handle and releases another of the same list. */
    events = loaded_passings(&rig, &s);
    /* The spare has no passing callback, so releasing it inside the clear does not call
       on_clear_passings again. */
    s.spare = kor_eventdata_handle_alloc_live(s.handle, &s);
    s.act = ACT_ALLOC_AND_RELEASE;
    check(kor_eventdata_unsubscribe(events, 6), "kor_eventdata_unsubscribe returns true");
    /* Nothing is pumped between the unsubscribe and this check, so the clear has to be delivered
       inside the call itself and not through the queue. */
    check(s.cleared == 1, "the unsubscribe clears the kept passings (kind 4)");
    check(s.made != NULL && kor_eventdata_get_appliance_handle(s.made) == s.handle,
          "the handle allocated in the clear belongs to the appliance handle");
    check(s.spare_released, "the handle released in the clear was found and freed");
    check(!kor_eventdata_handle_dealloc(s.handle, s.spare), "the released handle is not found again");
    check(s.other_released_stale, "an appliance handle made and released in the clear is gone at once");
    check(kor_passing_get_count(events) == 0, "nothing is kept after the unsubscribe");

    /* A release's own cancel clears, and that clear allocates and releases handles. */
    check(kor_eventdata_subscribe(events, 6, 50000, true), "passings subscribed again");
    /* The reset comes after the subscription, which relies on the new full list arriving while the
       queue is pumped and not inside the subscribe call. */
    s.held = 0;
    PUMP_UNTIL(rig.sdk, &rig.w, s.held > 0, 15.0);
    /* The handle made in the first clear becomes the one to release in the second. Setting made to
       null shows afterwards that the second clear allocated a new one. */
    s.spare = s.made;
    s.made = NULL;
    s.act = ACT_ALLOC_AND_RELEASE;
    s.cleared = 0;
    /* The release first cancels the subscription, that cancel clears, and the callback then
       changes the list from which this very handle is being taken. The checks below confirm that
       only the intended handles left it. */
    check(kor_eventdata_handle_dealloc(s.handle, events), "the event-data handle is released");
    check(s.cleared == 1, "its release clears its kept passings first");
    check(s.made != NULL && kor_eventdata_get_begintime(s.made) == INT64_MAX,
          "the handle allocated in the release's clear lives");
    check(s.spare_released && !kor_eventdata_handle_dealloc(s.handle, s.spare),
          "the handle released in the release's clear is gone");
    check(!kor_eventdata_handle_dealloc(s.handle, events), "a second release of the same handle is false");
    check(kor_eventdata_handle_dealloc(s.handle, s.made), "the handle made in the clear is released");

    /* The appliance handle released from the clear of one of its event-data handles. */
    events = loaded_passings(&rig, &s);
    s.act = ACT_RELEASE_APPLIANCE;
    s.cleared = 0;
    /* The event-data handle is freed while this call is running, and the call must still return
       true. */
    check(kor_eventdata_unsubscribe(events, 6), "the unsubscribe returns after its clear released the appliance");
    check(s.cleared == 1, "that clear came");
    check(!kor_is_connected(s.handle) && kor_eventdata_get_begintime(events) == INT64_MAX,
          "the appliance handle and its event-data handle are gone");
    /* Gives messages still queued for the released handles time to be handled; they must not reach
       freed memory. */
    pump_for(&rig, 0.5);
    rig_close(&rig);
}

/* Releasing an event-data handle from its own clear ends the process, as releasing it from any of
   its own callbacks does. The child makes its own SDK object. */
static void check_release_in_own_clear_aborts(void)
{
    pid_t child;
    int status = 0;
    /* Without this, text waiting in the output buffer would be copied into the child and could be
       printed twice. */
    fflush(stdout);
    child = fork();
    if (child == 0) {
        struct rig rig;
        /* The child ends by SIGABRT or _exit, and neither is sure to write out buffered text, so
           lines about failed checks could be lost with a buffer. */
        setvbuf(stdout, NULL, _IONBF, 0);
        struct clearing s;
        kor_eventdata_handle* events;
        memset(&s, 0, sizeof s);
        rig_open(&rig, "C11 abort");
        events = loaded_passings(&rig, &s);
        s.act = ACT_RELEASE_SELF;
        kor_eventdata_unsubscribe(events, 6);
        /* Reached only when the process was not aborted: 4 says that the clear never came, 3 that
           it came and the release returned. Either one fails the parent's signal check. */
        _exit(s.cleared == 0 ? 4 : 3);
    }
    /* If the fork fails, status keeps its 0, so the check for SIGABRT below fails as well instead
       of reading an unset value. */
    check(child > 0 && waitpid(child, &status, 0) == child, "the child ran");
    check(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT,
          "releasing an event-data handle in its own clear aborts the process");
    /* The child counted its connection in its own copy of the variable, which is lost when it
       ends, so the parent adds it here. */
    ++connects;
}

/* -- verifications ------------------------------------------------------------------------------ */

struct verified {
    int count;
    const char* hosts[4];
    int success[4];
    int with_record[4];
    double at[4];
};

/* rig_open gives the SDK object its wake as context, so the callback logs here and ignores its
   context argument. Nothing resets the log, so it serves a single run of check_verifications. */
static struct verified verify_log;

static void on_verify_logged(zev_sdk* sdk, const char* host, bool success, const zev_available_appliance* a, void* c)
{
    (void)sdk;
    (void)c;
    if (verify_log.count < 4) {
        /* The text is copied because it is compared after the callback has returned.
           check_verifications frees the copies at its end. */
        verify_log.hosts[verify_log.count] = strdup(host);
        verify_log.success[verify_log.count] = success;
        verify_log.with_record[verify_log.count] = a != NULL;
        verify_log.at[verify_log.count] = now_seconds();
    }
    /* Counts beyond the four stored rows, so that extra callbacks still show up in the count.
       Readers of the arrays must therefore check against 4 as well. */
    ++verify_log.count;
}

/* Results come in the order the verifications finish, not the order they started, so they are
   found by host. This needs the library to hand back the text exactly as it was given. */
static int verify_index(const char* host)
{
    int i;
    for (i = 0; i < verify_log.count && i < 4; ++i)
        if (strcmp(verify_log.hosts[i], host) == 0)
            return i;
    return -1;
}

static void check_verifications(const char* mute_port, const char* closing_port, double limit)
{
    struct rig rig;
    char mute[64], closing[64];
    double start;
    int m, k, ok;
    rig_open(&rig, "C11 verify");
    zev_sdk_notify_verify_appliance(rig.sdk, on_verify_logged);
    snprintf(mute, sizeof mute, "127.0.0.1:%s", mute_port);
    snprintf(closing, sizeof closing, "127.0.0.1:%s", closing_port);
    /* One start time serves all three verifications. They run side by side, so the silent
       appliance must not delay the others. */
    start = now_seconds();
    check(zev_sdk_appliance_verify(rig.sdk, mute), "a verification of the appliance that never says hello starts");
    check(zev_sdk_appliance_verify(rig.sdk, closing), "a verification of the appliance that closes early starts");
    check(zev_sdk_appliance_verify(rig.sdk, address), "a verification of the sound appliance starts");
    /* Only the verification of the appliance at PORT is counted; the silent one and the early
       closing one are other appliances. */
    connects += 1;
    PUMP_UNTIL(rig.sdk, &rig.w, verify_log.count >= 3, limit + 10.0);
    m = verify_index(mute);
    k = verify_index(closing);
    ok = verify_index(address);
    check(verify_log.count == 3, "each verification calls back once");
    check(m >= 0 && !verify_log.success[m] && !verify_log.with_record[m], "the silent appliance fails, without record");
    /* With a VERIFY_MS of 2000 the limit is 2.0 s and an end between 1.8 s and 3.5 s passes. The
       lower bound shows that the library really waited for the hello. */
    check(m >= 0 && verify_log.at[m] - start >= limit - 0.2 && verify_log.at[m] - start <= limit + 1.5,
          "the silent appliance's verification ends within its time");
    check(k >= 0 && !verify_log.success[k] && !verify_log.with_record[k], "the appliance that closes early fails");
    check(k >= 0 && verify_log.at[k] - start < limit, "the early close fails at once, before the time is up");
    check(ok >= 0 && verify_log.success[ok] && verify_log.with_record[ok], "the sound appliance is verified");
    if (m >= 0 && k >= 0)
        fprintf(stderr, "verifications ended after %.2f s (silent) and %.2f s (early close), time %.2f s\n",
                verify_log.at[m] - start, verify_log.at[k] - start, limit);
    /* Nothing more comes of them. */
    pump_for(&rig, 1.0);
    check(verify_log.count == 3, "no verification calls back twice");
    rig_close(&rig);
    /* The index m is free for reuse now. The cast drops the const that the array adds to memory
       obtained from strdup. */
    for (m = 0; m < verify_log.count && m < 4; ++m)
        free((void*)verify_log.hosts[m]);
}

/* -- a refused login, then the same handle connects -------------------------------------------- */

struct states {
    uint32_t seen[32];
    int count;
};

static void on_state_seen(kor_handle* h, uint32_t state, void* c)
{
    struct states* s = c;
    (void)h;
    if (s->count < 32)
        s->seen[s->count++] = state;
}

/* Returns the position of the first match at or after from, not just whether there is one, so that
   a caller can ask for a state that follows another. */
static int seen_state(const struct states* s, int from, uint32_t state)
{
    int i;
    for (i = from; i < s->count; ++i)
        if (s->seen[i] == state)
            return i;
    return -1;
}

static void check_connect_after_refusal(void)
{
    struct rig rig;
    struct states s;
    kor_handle* handle;
    int refused;
    memset(&s, 0, sizeof s);
    rig_open(&rig, "C11 refused");
    handle = kor_handle_alloc(rig.sdk, &s);
    kor_notify_connectionstate(handle, on_state_seen);
    check(connect_as(handle, "wrong"), "kor_connect with a wrong password starts");
    PUMP_UNTIL(rig.sdk, &rig.w, seen_state(&s, 0, 4) >= 0, 15.0);
    /* Marks the place in the history where the refusal stands; later searches start from it, so
       states of the first attempt cannot be taken for those of the second. */
    refused = seen_state(&s, 0, 4);
    check(refused >= 0, "the login is refused (state 4)");
    kor_disconnect(handle);
    check(!kor_is_connected(handle), "after the refusal the handle is not connected");
    /* The same handle is used again, so this shows that a refused login leaves nothing behind that
       blocks a later one. */
    check(connect_as(handle, "secret"), "kor_connect after the refusal starts");
    PUMP_UNTIL(rig.sdk, &rig.w, kor_is_authenticated(handle), 15.0);
    check(kor_is_authenticated(handle), "the next connect logs in");
    /* If the history were 1, 3, 4, 1, 3, 5, refused would be 2 and state 5 would be found at index
       5, which is greater. Without a refusal the first condition fails and -1 is not used as a
       starting point. */
    check(refused >= 0 && seen_state(&s, refused, 5) > refused, "state 5 follows the refusal");
    kor_disconnect(handle);
    PUMP_UNTIL(rig.sdk, &rig.w, seen_state(&s, refused + 1, 8) >= 0, 10.0);
    check(seen_state(&s, refused + 1, 8) >= 0, "kor_disconnect after it ends the stream (state 8)");
    kor_handle_dealloc(rig.sdk, handle);
    rig_close(&rig);
}

/* -- calls with handles that are gone or belong to another ------------------------------------- */

static void stale_row(const char* call, long long got, long long want)
{
    char what[200];
    /* The values are long long so that one helper can show booleans, unsigned 32-bit numbers and
       INT64_MAX without loss. */
    snprintf(what, sizeof what, "%s gives %lld, wanted %lld", call, got, want);
    check(got == want, what);
}

static void check_stale_handles(void)
{
    struct rig rig, gone;
    kor_handle *handle, *freed, *orphan, *other;
    kor_eventdata_handle *events, *orphaned_events, *foreign_events;
    kor_resend_handle *resend, *orphaned_resend, *foreign_resend;
    rig_open(&rig, "C11 stale");
    rig_open(&gone, "C11 gone");
    handle = kor_handle_alloc(rig.sdk, NULL);
    other = kor_handle_alloc(rig.sdk, NULL);
    freed = kor_handle_alloc(rig.sdk, NULL);
    /* These two belong to the handle that is freed below. The events and resend of other stay
       alive, to test a live handle being named with the wrong owner. */
    orphaned_events = kor_eventdata_handle_alloc_live(freed, NULL);
    orphaned_resend = kor_resend_handle_alloc(freed, 1, 2, 3);
    foreign_events = kor_eventdata_handle_alloc_live(other, NULL);
    foreign_resend = kor_resend_handle_alloc(other, 1, 2, 3);
    events = kor_eventdata_handle_alloc_live(handle, NULL);
    resend = kor_resend_handle_alloc(handle, 4, 5, 6);
    kor_handle_dealloc(rig.sdk, freed);
    /* The second release of the same pointer is deliberate and must do nothing. */
    kor_handle_dealloc(rig.sdk, freed);
    orphan = kor_handle_alloc(gone.sdk, NULL);
    /* Freeing the SDK object takes orphan with it. The calls that follow name a handle and an SDK
       object that are both gone, and they must come back without touching either. */
    zev_sdk_dealloc(gone.sdk);
    kor_handle_dealloc(gone.sdk, orphan);
    zev_sdk_dealloc(gone.sdk);
    /* In order: some rows release what later rows look for. */
    stale_row("kor_is_connected(freed handle)", (long long)(kor_is_connected(freed)), 0);
    stale_row("kor_get_connectionstate(freed handle)", (long long)(kor_get_connectionstate(freed)), 0);
    /* An unknown version is all ones, and the value is written with LL because the unsigned result
       widens to 4294967295, not to -1. */
    stale_row("kor_get_version(freed handle)", (long long)(kor_get_version(freed)), 0xFFFFFFFFLL);
    stale_row("kor_get_hostname(freed handle) is null", (long long)(kor_get_hostname(freed) == NULL), 1);
    stale_row("kor_connect(freed handle)", (long long)(kor_connect(freed, address, "operator", "secret", 1)), 0);
    stale_row("kor_loop_get_count(freed handle)", (long long)(kor_loop_get_count(freed)), 0);
    stale_row("kor_loop_get_head(freed handle) is null", (long long)(kor_loop_get_head(freed) == NULL), 1);
    stale_row("kor_eventdata_handle_alloc_live(freed handle) is null",
              (long long)(kor_eventdata_handle_alloc_live(freed, NULL) == NULL), 1);
    stale_row("kor_resend_handle_alloc(freed handle) is null",
              (long long)(kor_resend_handle_alloc(freed, 1, 2, 3) == NULL), 1);
    stale_row("kor_time_get_utc(freed handle)", (long long)(kor_time_get_utc(freed)), 0);
    stale_row("kor_eventdata_handle_dealloc(freed owner, its event data)",
              (long long)(kor_eventdata_handle_dealloc(freed, orphaned_events)), 0);
    /* Neither the freed owner nor another live handle may release these events: they went away
       together with their owner. */
    stale_row("kor_eventdata_handle_dealloc(live handle, event data of a freed owner)",
              (long long)(kor_eventdata_handle_dealloc(handle, orphaned_events)), 0);
    stale_row("kor_passing_get_count(event data of a freed owner)", (long long)(kor_passing_get_count(orphaned_events)),
              0);
    stale_row("kor_eventdata_subscribe(event data of a freed owner)",
              (long long)(kor_eventdata_subscribe(orphaned_events, 6, 0, true)), 0);
    stale_row("kor_eventdata_get_begintime(event data of a freed owner)",
              (long long)(kor_eventdata_get_begintime(orphaned_events)), INT64_MAX);
    stale_row("kor_eventdata_get_appliance_handle(event data of a freed owner) is null",
              (long long)(kor_eventdata_get_appliance_handle(orphaned_events) == NULL), 1);
    stale_row("kor_resend_handle_dealloc(live handle, resend of a freed owner)",
              (long long)(kor_resend_handle_dealloc(handle, orphaned_resend)), 0);
    stale_row("kor_eventdata_handle_alloc_live_with_resend_handle(resend of a freed owner) is null",
              (long long)(kor_eventdata_handle_alloc_live_with_resend_handle(handle, orphaned_resend, NULL) == NULL),
              1);
    /* The event data is alive, but it belongs to other. The release looks only among the handles
       of the given owner, so it must refuse and leave the events in place. */
    stale_row("kor_eventdata_handle_dealloc(another appliance's event data)",
              (long long)(kor_eventdata_handle_dealloc(handle, foreign_events)), 0);
    stale_row("kor_resend_handle_dealloc(another appliance's resend)",
              (long long)(kor_resend_handle_dealloc(handle, foreign_resend)), 0);
    /* A live pointer of the wrong kind must be treated like an unknown one. The casts go through
       void* to pass the compiler's type check. */
    stale_row("kor_passing_get_count(an appliance handle taken for event data)",
              (long long)(kor_passing_get_count((kor_eventdata_handle*)(void*)handle)), 0);
    stale_row("kor_is_connected(an event-data handle taken for an appliance handle)",
              (long long)(kor_is_connected((kor_handle*)(void*)events)), 0);
    stale_row("kor_is_connected(handle of a freed SDK object)", (long long)(kor_is_connected(orphan)), 0);
    stale_row("kor_loop_get_count(handle of a freed SDK object)", (long long)(kor_loop_get_count(orphan)), 0);
    stale_row("zev_sdk_appliance_get_count(freed SDK object)", (long long)(zev_sdk_appliance_get_count(gone.sdk)), 0);
    stale_row("zev_sdk_get_version(freed SDK object) is null", (long long)(zev_sdk_get_version(gone.sdk) == NULL), 1);
    stale_row("kor_handle_alloc(freed SDK object) is null", (long long)(kor_handle_alloc(gone.sdk, NULL) == NULL), 1);
    stale_row("zev_sdk_appliance_verify(freed SDK object)", (long long)(zev_sdk_appliance_verify(gone.sdk, address)),
              0);
    /* From here on live handles are used, to show that the same calls give real answers when the
       handle exists and not neutral results for everything. */
    stale_row("kor_eventdata_get_appliance_handle(live event data) is its owner",
              (long long)(kor_eventdata_get_appliance_handle(events) == handle), 1);
    stale_row("kor_resend_handle_dealloc(live resend)", (long long)(kor_resend_handle_dealloc(handle, resend)), 1);
    /* The row above released this resend, so these rows cannot change places; the two event-data
       rows below form the same kind of pair. */
    stale_row("kor_resend_handle_dealloc(the same resend again)",
              (long long)(kor_resend_handle_dealloc(handle, resend)), 0);
    stale_row("kor_eventdata_handle_dealloc(live event data)",
              (long long)(kor_eventdata_handle_dealloc(handle, events)), 1);
    stale_row("kor_eventdata_handle_dealloc(the same event data again)",
              (long long)(kor_eventdata_handle_dealloc(handle, events)), 0);
    /* These two return nothing, so the check is only that they come back. */
    zev_sdk_messagequeue_process(gone.sdk, true, 1000);
    zev_sdk_notify_messagequeue(gone.sdk, on_message_queued);
    kor_handle_dealloc(rig.sdk, handle);
    kor_handle_dealloc(rig.sdk, other);
    rig_close(&rig);
    /* The SDK object of gone was already freed above, so only its lock and signal are left, and
       rig_close is not used for it. */
    pthread_cond_destroy(&gone.w.signal);
    pthread_mutex_destroy(&gone.w.lock);
}

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: c11_lifetimes PORT SETUP MUTE_PORT CLOSING_PORT VERIFY_MS\n");
        return 2;
    }
    /* Must come before any check, since all connections and the verification of the sound
       appliance use this address. */
    snprintf(address, sizeof address, "127.0.0.1:%s", argv[1]);
    active_setup = (uint32_t)strtoul(argv[2], NULL, 10);
    zev_sdk_redirect_to_stderr(NULL, true);
    /* The child forks before this program has any thread of the library's. */
    check_release_in_own_clear_aborts();
    check_release_in_callbacks();
    check_cleared_callbacks();
    /* VERIFY_MS is in milliseconds and the check works in seconds, so 1500 becomes 1.5. */
    check_verifications(argv[3], argv[4], strtod(argv[5], NULL) / 1000.0);
    check_connect_after_refusal();
    check_stale_handles();
    /* Printed even after failed checks, because the caller needs the number to compare with the
       appliance. The exit status carries the result. */
    printf("QueltoSDK outlived its handles from C (%d connections)\n", connects);
    return failures == 0 ? 0 : 1;
}
