/* What the C11 programs share: their checks, the message-queue callback's wake-up and the pump
   that waits on it. Each program includes it once. */
#ifndef C11_SUPPORT_H
#define C11_SUPPORT_H

#include <pthread.h>
#include <stdio.h>
#include <time.h>

#include "QueltoSDK.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

static double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* What the message-queue callback saw, under its own lock. */
struct wake {
    pthread_mutex_t lock;
    pthread_cond_t signal;
    int count;
    pthread_t thread;
    double at;
};

static int on_message_queued(zev_sdk* sdk, void* context)
{
    struct wake* w = context;
    (void)sdk;
    pthread_mutex_lock(&w->lock);
    ++w->count;
    w->thread = pthread_self();
    w->at = now_seconds();
    pthread_cond_broadcast(&w->signal);
    pthread_mutex_unlock(&w->lock);
    return 0;
}

static int queued_count(struct wake* w)
{
    int count;
    pthread_mutex_lock(&w->lock);
    count = w->count;
    pthread_mutex_unlock(&w->lock);
    return count;
}

/* Waits until the callback has fired more than `seen` times; 0 after `seconds` without. */
static int wait_for_push(struct wake* w, int seen, double seconds)
{
    const double end = now_seconds() + seconds;
    int fired;
    pthread_mutex_lock(&w->lock);
    while (w->count <= seen && now_seconds() < end) {
        struct timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 10000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_nsec -= 1000000000;
            ++until.tv_sec;
        }
        pthread_cond_timedwait(&w->signal, &w->lock, &until);
    }
    fired = w->count > seen;
    pthread_mutex_unlock(&w->lock);
    return fired;
}

/* Pumps on the message-queue callback's wake-up until the condition holds or the time is up: a
   push counted before a pass wakes the wait after it at once. */
#define PUMP_UNTIL(sdk, w, condition, seconds)             \
    do {                                                   \
        const double end_ = now_seconds() + (seconds);     \
        while (!(condition) && now_seconds() < end_) {     \
            const int seen_ = queued_count(w);             \
            zev_sdk_messagequeue_process((sdk), false, 0); \
            if (!(condition))                              \
                wait_for_push((w), seen_, 0.1);            \
        }                                                  \
    } while (0)

static int64_t realtime_microseconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

#endif
