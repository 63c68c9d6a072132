// The main of the GUI's benchmarks: the application object on the offscreen platform
// (unless the caller chose one), the GUI core, then the benchmarks; `ready` runs once
// the core is up, for settings a benchmark needs before it starts.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

#include "pellory/core/commandworker.h"

namespace pellory::bench {

inline int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& ready = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  initCore();
  if (ready) ready();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace pellory::bench
