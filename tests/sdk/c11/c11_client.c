/* A plain C11 caller of QueltoSDK: includes the public header, links the library and checks what a
   C program sees of it. Prints one line per failed check and ends with 1 when any failed.
     c11_client                       the library alone
     c11_client appliance PORT SETUP  an appliance handle on the test appliance at 127.0.0.1:PORT,
                                      whose active system setup is SETUP: connect, loops, an insert,
                                      then passings from a day ago and live ones, one edited */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "QueltoSDK.h"

/* The hardware records' layout as a C compiler lays out the header's structs. */
#define RECORD_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type);
/* Each row of RecordLayout.h expands to assertions, so both macros must be defined before that
   include, and a mismatch stops compilation with the member's name as the message. The null
   pointer in the sizeof is never followed, because sizeof does not evaluate its operand. */
#define RECORD_AT(type, member, offset, width)                             \
    _Static_assert(offsetof(type, member) == (offset), #type "." #member); \
    _Static_assert(sizeof(((type*)0)->member) == (width), #type "." #member);
#include "../support/RecordLayout.h"
#include "c11_support.h"

static void check_version(zev_sdk* sdk)
{
    const zev_version* version = zev_sdk_get_version(sdk);
    check(sizeof(zev_version) == 104, "the version record has 104 bytes");
    check(version != NULL, "zev_sdk_get_version gives a record");
    /* A missing record is already reported by the check above, and leaving here keeps the field
       checks from reading through a null pointer. */
    if (version == NULL)
        return;
    /* The same build appears packed in check_conversions: the low 16 bits of 0x0407B7DA are
       0xB7DA, which is 47066. */
    check(version->build == 47066, "build number 47066");
    check(version->major == 4 && version->minor == 7, "version 4.7");
    check(strcmp(version->version, "4.7.1") == 0, "version text 4.7.1");
    check(strcmp(version->buildkind, "release") == 0, "build kind release");
    check(zev_sdk_get_version(NULL) == NULL, "a null SDK has no version");
}

/* The library's socket thread queues its timer tick every second: the waits are timed against it. */
static void check_pump(zev_sdk* sdk, struct wake* w)
{
    const pthread_t self = pthread_self();
    int attempt, seen, timed = 0;
    double start, elapsed = 0, returned, at;
    /* The DNS-SD thread's first reports come in a burst after zev_sdk_alloc: a push after the count
       is taken, even one that the drain below still takes, makes the attempt count for nothing. */
    for (attempt = 0; attempt < 5 && !timed; ++attempt) {
        /* Waiting for a fresh push places the measurement just after a tick, leaving most of a
           second before the next one. The half-second wait has to fit into that gap. */
        seen = queued_count(w);
        check(wait_for_push(w, seen, 3.0), "the library's thread queues a message");
        /* The count is taken before the drain, so a push that arrives during the drain or the
           timed wait raises it above seen and the attempt is repeated, up to five times. */
        seen = queued_count(w);
        zev_sdk_messagequeue_process(sdk, false, 0);
        start = now_seconds();
        zev_sdk_messagequeue_process(sdk, true, 500000);
        elapsed = now_seconds() - start;
        /* A push queues before its callback counts it: a late count still shows it. */
        timed = !wait_for_push(w, seen, 0.05);
    }
    check(timed, "an empty queue stays empty for half a second");
    check(elapsed >= 0.4 && elapsed <= 0.6, "a wait of 0.5 s on an empty queue returns after 0.5 s");

    seen = queued_count(w);
    start = now_seconds();
    /* The timeout of 3 s is longer than the one-second tick, so a return within 1.5 s can only
       come from a queued message and not from the timeout running out. */
    zev_sdk_messagequeue_process(sdk, true, 3000000);
    returned = now_seconds();
    check(wait_for_push(w, seen, 0.1), "a message queued by another thread ends the wait");
    check(returned - start < 1.5, "the wait ends before its timeout");
    /* The library's thread writes the time and thread of the last push, so they are read under the
       same lock. */
    pthread_mutex_lock(&w->lock);
    at = w->at;
    check(!pthread_equal(w->thread, self), "the message-queue callback runs on the queuing thread");
    pthread_mutex_unlock(&w->lock);
    /* The difference is tested in both directions because the pump can return before the callback
       on the other thread has noted its time. */
    check(returned - at < 0.1 && at - returned < 0.1, "the pump returns as the message is queued");

    start = now_seconds();
    zev_sdk_messagequeue_process(sdk, false, 0);
    check(now_seconds() - start < 0.1, "without wait the pump returns at once");
}

static void check_two_objects(void)
{
    zev_sdk* first = zev_sdk_alloc("first", NULL);
    zev_sdk* second = zev_sdk_alloc("second", NULL);
    check(first != NULL && second != NULL && first != second, "two SDK objects");
    /* The comparison is of addresses, not contents: both records hold the same version, but each
       belongs to its own object, so freeing one must leave the other readable. */
    check(zev_sdk_get_version(first) != zev_sdk_get_version(second), "each object has its own version record");
    zev_sdk_dealloc(first);
    zev_sdk_messagequeue_process(second, false, 0);
    check(zev_sdk_get_version(second)->build == 47066, "the second object lives on after the first is freed");
    zev_sdk_dealloc(second);
}

/* The conversions' edge cases. Each row has its own buffer. */
static void check_conversions(void)
{
    static char b[32][64];
    /* The conversions run while this array is initialised, in an order C does not fix, and their
       results are read only in the loop below. Two rows sharing a buffer would both show whichever
       text was written last. */
    const struct {
        /* Times are in microseconds and are cut, not rounded: 3723456789 is 3723 s, or 1:02:03,
           and the remaining 456789 shows as .456. Hours wrap at a day: 1000000000000000 is
           1000000000 s, which leaves 6400 s after whole days, giving 1:46:40. */
        const char* got;
        /* Short buffers differ by function: the version text gives an empty string when 4 bytes
           cannot hold it, while the integer text is cut to "-12" plus its terminator. The speed
           rows divide: 100000 * 3600 / 3600000 is 100.0, and nine requested decimals still yield
           six. */
        const char* want;
    } texts[] = {
        {zev_get_time_as_string(b[0], 64, 3723456789LL, false, 3), "1:02:03.456"},
        {zev_get_time_as_string(b[1], 64, 3723456789LL, true, 3), "1:02:03.456"},
        {zev_get_time_as_string(b[2], 64, 63000000LL, true, 0), "1:03"},
        {zev_get_time_as_string(b[3], 64, 3000000LL, true, 0), "3"},
        {zev_get_time_as_string(b[4], 64, -1500000LL, false, 1), "-0:00:01.5"},
        {zev_get_time_as_string(b[5], 64, 1000000000000000LL, false, 0), "1:46:40"},
        {zev_get_time_as_string(b[6], 64, 1234567LL, true, 6), "1.234567"},
        {zev_get_time_as_string(b[7], 64, INT64_MAX, false, 3), ""},
        {zev_get_time_as_strfstring(b[8], 64, 0, "%Y"), ""},
        {zev_get_time_as_strfstring(b[9], 64, 1000000000000000LL, "%Y-%m-%d %H:%M:%S"), "2001-09-09 01:46:40"},
        {zev_get_date_as_string(b[10], 64, 0), "1970-01-01"},
        {zev_get_speed_as_string(b[11], 64, 0, 100000, 3600.0, 1), ""},
        {zev_get_speed_as_string(b[12], 64, 3600000, 100000, 3600.0, 1), "100.0"},
        {zev_get_speed_as_string(b[13], 64, 7000000, 100000, 3600.0, 9), "51.428571"},
        {zev_double_to_string(b[14], 64, 0.00005), "0"},
        {zev_double_to_string(b[15], 64, -2.5), "-2.5"},
        {zev_mac_to_string(b[16], 64, 0x7700001122334455ULL, true), "00-11-22-33-44-55"},
        {zev_mac_to_string(b[17], 64, 0x001122334455ULL, false), "001122334455"},
        {zev_version_to_string(b[18], 64, 0x0407B7DA, true), "4.7.47066"},
        {zev_version_to_string(b[19], 64, 0x0407B7DA, false), "4.7"},
        {zev_version_to_string(b[20], 4, 0x0407B7DA, true), ""},
        {zev_int64_to_string(b[21], 4, -1234), "-12"},
        {zev_int64_to_string(b[22], 64, INT64_MIN), "-9223372036854775808"},
        {zev_looptrigger_to_string(b[23], 64, 5), "5"},
        {zev_looptrigger_to_string(b[24], 64, 0x1A000000u + 1500000u + 2u * 100000u + 42u), "PCFG-00042"},
        {zev_transponder_type_to_string(b[25], 64, 3), "Unknown"},
        {zev_transponder_to_string(b[26], 64, zev_string_to_transponder("HT01234", 0), 0), "HT-01234"},
        {zev_transponder_to_string(b[27], 3, 0x6000000, 0), ""},
        {zev_ipaddress_to_string(b[28], 64, 0x0A01A8C0u), "192.168.1.10"},
    };
    const struct {
        long long got;
        long long want;
    } numbers[] = {
        {zev_string_to_looptrigger("PCCC-00005"), 0x1A000005},
        {zev_string_to_looptrigger("P12"), 0xFFFFFFFF},
        {zev_string_to_looptrigger("PCFG-00042"), 0x1A000000 + 1500000 + 200000 + 42},
        {zev_string_to_transponder("", 2), 0xFFFFFFFF},
        {zev_string_to_ipaddress("127.0.0.1"), 0x0100007F},
        {zev_string_to_ipaddress("no host!"), 0},
        {zev_string_to_int64("-42abc"), -42},
        {zev_string_to_int64("x"), 0},
        {(long long)(zev_string_to_double("2.5e1") * 10), 250},
    };
    size_t i;
    char what[160];
    /* The row number in the message counts from 0 and matches the index of the buffer b used by
       that row. */
    for (i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        snprintf(what, sizeof what, "text row %u gives \"%s\", wanted \"%s\"", (unsigned)i, texts[i].got,
                 texts[i].want);
        check(texts[i].got != NULL && strcmp(texts[i].got, texts[i].want) == 0, what);
    }
    for (i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
        snprintf(what, sizeof what, "number row %u gives %lld, wanted %lld", (unsigned)i, numbers[i].got,
                 numbers[i].want);
        check(numbers[i].got == numbers[i].want, what);
    }
    check(zev_get_time_as_string(NULL, 0, 0, false, 0) == NULL, "a null buffer is handed back");
    /* Both key checks presuppose a run without a terminal, which whoever starts this program has
       to arrange. */
    check(zev_kbhit() == 0, "without a terminal no key waits");
    check(zev_getch() == -1, "without a terminal no key is read");
}

/* Most of these calls return nothing, so the test is that they come back at all: a crash would end
   the program before its last line. It needs no SDK object and runs before main makes one. */
static void check_null_handles(void)
{
    zev_sdk_dealloc(NULL);
    zev_sdk_messagequeue_process(NULL, true, 1000000);
    zev_sdk_notify_messagequeue(NULL, on_message_queued);
    zev_sdk_notify_appliance(NULL, NULL);
    zev_sdk_notify_verify_appliance(NULL, NULL);
}

/* What the handle's callbacks heard. */
struct heard {
    /* The arrays keep the first entries and their counts stop at the array size, so later reports
       are dropped instead of overrunning. There is no lock, unlike in struct wake, so the
       callbacks must run on the thread that pumps. */
    int connects[8];
    int connect_count;
    uint32_t states[16];
    int state_count;
    /* Zero means that no switch was heard yet, so the wait in check_appliance needs a setup number
       other than 0. */
    uint32_t switched;
    uint32_t loop_kinds[16];
    int loop_reports;
};

/* The context is the pointer given to kor_handle_alloc, so every handle that uses these callbacks
   must have been allocated with a struct heard. */
static struct heard* heard_of(void* context) { return context; }

static void on_connect(kor_handle* handle, bool connected, void* context)
{
    struct heard* h = heard_of(context);
    (void)handle;
    if (h->connect_count < 8)
        h->connects[h->connect_count++] = connected;
}

static void on_state(kor_handle* handle, uint32_t state, void* context)
{
    struct heard* h = heard_of(context);
    (void)handle;
    if (h->state_count < 16)
        h->states[h->state_count++] = state;
}

static void on_switched(kor_handle* handle, uint32_t setup, void* context)
{
    (void)handle;
    heard_of(context)->switched = setup;
}

static void on_loops(kor_handle* handle, uint32_t kind, const kor_loop** loops, uint32_t count, void* context)
{
    struct heard* h = heard_of(context);
    (void)handle;
    (void)loops;
    (void)count;
    if (h->loop_reports < 16)
        h->loop_kinds[h->loop_reports++] = kind;
}

/* What the passing callback saw: the first call, then whether every later one brought new records. */
struct passings {
    int calls;
    uint32_t first_kind;
    uint32_t first_count;
    uint32_t later;
    /* Becomes 1 with the first call and falls back to 0 for good once a later call has a kind
       other than 1 or 2. */
    int later_new;
    int changed;
};

static void on_passings(kor_eventdata_handle* events, uint32_t kind, const kor_passing** records, uint32_t count,
                        void* context)
{
    struct passings* p = context;
    (void)events;
    (void)records;
    /* The first call is recorded apart from the rest. A run that passes gives kind 0 with 1000
       records, then kind 1 calls adding up to 10000 in later, then one kind 2 record in changed.
       Changed records are not added to later, so the edit does not disturb that total. */
    if (p->calls++ == 0) {
        p->first_kind = kind;
        p->first_count = count;
        p->later_new = 1;
    } else if (kind == 2) {
        p->changed += (int)count;
    } else {
        p->later += count;
        p->later_new = p->later_new && kind == 1;
    }
}

/* A day of history, then live passings; one passing edited and committed. */
static void check_passings(zev_sdk* sdk, struct wake* w, kor_handle* handle)
{
    struct passings p;
    kor_passing* edit;
    kor_eventdata_handle* events;
    memset(&p, 0, sizeof p);
    /* The start is 86400000000 microseconds, one day, before the appliance's own time. That time
       must be synchronised already, which check_appliance waits for before it calls this function. */
    events = kor_eventdata_handle_alloc_live_with_resend(handle, kor_time_get_utc(handle) - 86400000000LL, &p);
    check(events != NULL, "an event-data handle from 24 hours ago");
    /* The callback is set before the subscription so that the first full list finds it. */
    kor_notify_passing(events, on_passings);
    check(kor_eventdata_subscribe(events, 6, 50000, true), "passings subscribed with caching");
    /* The wait is for exactly 1000 + 10000 kept passings. The count can be read here because the
       subscription caches; with any other total the loop runs its full 60 s and the checks below
       fail. */
    PUMP_UNTIL(sdk, w, kor_passing_get_count(events) == 11000, 60.0);
    check(p.first_kind == 0 && p.first_count == 1000, "the callback sees the full list of 1000 first");
    check(p.later == 10000 && p.later_new, "then the 10000 live passings as new ones");
    check(kor_passing_get_count(events) == 11000, "kor_passing_get_count is 11000");
    /* The update only opens a record for editing. The change goes out with the commit and is seen
       once the callback reports it back as kind 2. */
    edit = kor_passing_update(events, 5000);
    check(edit != NULL && edit->id == 5000, "kor_passing_update opens passing 5000");
    kor_eventdata_changes_commit(events);
    PUMP_UNTIL(sdk, w, p.changed == 1, 10.0);
    check(p.changed == 1, "the committed passing comes back changed");
    /* The handle's context is p on this function's stack, so the handle has to be released before
       returning; otherwise a later callback would write into a dead frame. */
    check(kor_eventdata_handle_dealloc(handle, events), "the event-data handle is released");
}

/* Looks through the stored kinds only, so a kind that first came after the sixteenth report would
   not be found. */
static int loop_kind_seen(const struct heard* h, uint32_t kind)
{
    int i;
    for (i = 0; i < h->loop_reports; ++i)
        if (h->loop_kinds[i] == kind)
            return 1;
    return 0;
}

static void check_appliance(const char* port, uint32_t setup)
{
    struct wake w;
    struct heard h;
    zev_sdk* sdk;
    kor_handle* handle;
    char address[64];
    char json[1024];
    const kor_loop* loop;
    kor_loop* added;
    uint32_t walked = 0;
    int64_t skew;
    const char loop_json[] = "{\"loop\": {\"name\": \"C11 loop\"}}";

    memset(&w, 0, sizeof w);
    memset(&h, 0, sizeof h);
    pthread_mutex_init(&w.lock, NULL);
    pthread_cond_init(&w.signal, NULL);
    sdk = zev_sdk_alloc("C11 handle", &w);
    zev_sdk_notify_messagequeue(sdk, on_message_queued);
    handle = kor_handle_alloc(sdk, &h);
    check(handle != NULL, "kor_handle_alloc gives a handle");
    /* The callbacks are set before connecting, because the checks below expect the first connect
       report and the first three states in order. */
    kor_notify_connect(handle, on_connect);
    kor_notify_connectionstate(handle, on_state);
    kor_notify_systemsetup_switched(handle, on_switched);
    kor_notify_loop(handle, on_loops);
    kor_objectdata_subscribe(handle, 2);

    snprintf(address, sizeof address, "127.0.0.1:%s", port);
    /* True only means that the attempt has started. The outcome of the login arrives later through
       the callbacks while the queue is pumped. */
    check(kor_connect(handle, address, "operator", "secret", 1), "kor_connect starts");
    /* Each condition serves a later step: the switch for the setup check, the held loops for the
       walk, and the synchronised time for the skew and the start of the passings. */
    PUMP_UNTIL(sdk, &w, h.switched != 0 && kor_objectdata_is_available(handle, 2) && kor_time_is_synced(handle), 10.0);
    check(h.connect_count >= 1 && h.connects[0] == 1, "the connect callback says 1");
    check(h.state_count >= 3 && h.states[0] == 1 && h.states[1] == 3 && h.states[2] == 5, "states 1, 3, 5");
    check(h.switched == setup, "the switched callback names the appliance's active setup");
    /* The difference is in microseconds, so 20000 is 20 ms. It is signed because the appliance's
       time may lie on either side of the local clock. */
    skew = kor_time_get_utc(handle) - realtime_microseconds();
    check(skew > -20000 && skew < 20000, "kor_time_get_utc is within 20 ms of the real-time clock");

    /* The position of the walk belongs to the handle, since the next call takes no loop. A second
       walk on the same handle inside this one would therefore disturb it. */
    for (loop = kor_loop_get_head(handle); loop != NULL; loop = kor_loop_get_next(handle))
        ++walked;
    check(walked == kor_loop_get_count(handle) && walked > 0, "the walk visits every loop");
    check(kor_loop_get_next(handle) == NULL, "after the end the walk stays at its end");

    /* The argument becomes 4294967295, which asks for a new record instead of naming an existing
       loop. The record stays a draft until kor_changes_commit. */
    added = kor_loop_insert(handle, (uint32_t)-1);
    check(added != NULL, "kor_loop_insert(-1) gives a modify record");
    if (added != NULL) {
        check(kor_loop_add_userdata(handle, added, "colour", "red"), "user data on the new loop");
        check(kor_loop_from_json(handle, added, loop_json, (uint32_t)strlen(loop_json)), "JSON on the new loop");
    }
    kor_changes_commit(handle);
    PUMP_UNTIL(sdk, &w, loop_kind_seen(&h, 1), 10.0);
    check(loop_kind_seen(&h, 1), "the loop callback sees the added loop (kind 1)");
    /* Leaving the walk early keeps loop on the match. Without a match the walk ends with null,
       which the next check reports. */
    for (loop = kor_loop_get_head(handle); loop != NULL; loop = kor_loop_get_next(handle))
        if (strcmp(loop->name, "C11 loop") == 0)
            break;
    check(loop != NULL, "the committed loop is held");
    if (loop != NULL) {
        check(kor_loop_to_json(handle, loop->id, json, sizeof json), "kor_loop_to_json");
        check(strstr(json, "C11 loop") != NULL && strstr(json, "databaseid") == NULL,
              "the JSON holds the name and no database id");
    }
    check_passings(sdk, &w, handle);
    /* Release runs from the inside out: the handle, then its SDK object, then the lock and signal.
       The library's thread may call on_message_queued with w until the SDK object is gone, so
       destroying the lock earlier would pull it from under that callback. */
    kor_handle_dealloc(sdk, handle);
    zev_sdk_dealloc(sdk);
    pthread_cond_destroy(&w.signal);
    pthread_mutex_destroy(&w.lock);
}

int main(int argc, char** argv)
{
    struct wake w;
    zev_sdk* sdk;
    /* Any other arguments, even an incomplete appliance call, fall through to the tests of the
       library alone. */
    if (argc == 4 && strcmp(argv[1], "appliance") == 0) {
        zev_sdk_redirect_to_stderr(NULL, true);
        check_appliance(argv[2], (uint32_t)strtoul(argv[3], NULL, 10));
        /* This line is printed whether or not checks failed, so the exit status is what tells the
           result. */
        puts("QueltoSDK drove an appliance handle from C");
        return failures == 0 ? 0 : 1;
    }
    memset(&w, 0, sizeof w);
    pthread_mutex_init(&w.lock, NULL);
    pthread_cond_init(&w.signal, NULL);

    zev_sdk_redirect_to_stderr(NULL, true);
    check_null_handles();
    check_conversions();
    sdk = zev_sdk_alloc("C11 client", &w);
    check(sdk != NULL, "zev_sdk_alloc gives an object");
    zev_sdk_notify_messagequeue(sdk, on_message_queued);
    check_version(sdk);
    /* Needs the callback registered above, because it times the waits by the pushes that callback
       counts in w. */
    check_pump(sdk, &w);
    zev_sdk_dealloc(sdk);
    check_two_objects();

    pthread_cond_destroy(&w.signal);
    pthread_mutex_destroy(&w.lock);
    puts("QueltoSDK called from C");
    return failures == 0 ? 0 : 1;
}
