#pragma once
// How the command line shows the part job's stages: each one announced on standard output as it
// starts, the library's findings told, a failure, a refusal or an interrupt ending the run with its
// message and exit status, and at the end each stage's time and peak memory.

#include <functional>
#include <string>
#include <vector>

#include "pmj/pmj_MeshJob.h"

// A line of a stage on standard output: the progress line on the terminal is ended first, so
// that none of its characters stay in front of the text.
[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...);

// Announces a stage as it starts (its line, and the progress line's name of it).
void Announce(const std::string& name);
// Ends the stage under way on the terminal.
void StageEnded();

// Runs a stage of the command line's own before the library's job (reading the part): announced
// and timed as the job's, a failure or an interrupt told. False when it did not end well.
bool RunOwnStage(const char* name, const std::function<void()>& work, std::vector<pmj_StageTime>& times,
                 bool& interrupted);

// Tells why the job ended at result.failedStage, on standard error.
void TellFailure(const pmj_JobResult& result);

// The exit status of a run a stage ended: 130 interrupted, 2 refused, 1 failed.
int Status(const pmj_JobResult& result);

// Each stage's time and peak memory, then the total time.
void PrintTimes(const std::vector<pmj_StageTime>& times);
