#pragma once

#include "background/backgroundwork.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

// Runs the job off the window's thread and hands its result to `done` on the context's thread, unless the
// context is gone by then.
template<typename Result>
void runAside(BackgroundWork &work, BackgroundWork::Kind kind, QObject *context, std::function<Result()> job,
    std::function<void(const Result &)> done)
{
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    auto promise = std::make_shared<QPromise<Result>>();
    watcher->setFuture(promise->future());
    work.start(kind, [promise, job] {
        promise->start();
        promise->addResult(job());
        promise->finish();
    });
}
