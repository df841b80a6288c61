/*
 * Turns the raw answer rows of an order into text lines and logs each; null or empty input logs
 * nothing.
 */
#include <string>

#include "KrOrderKit.h"
#include "KrQueryKitCore.h"
#include "LogSink.h"

void WriteOrderLog(int count, char* rows, int module, int lineRule) {
  if (!rows || count <= 0) return;
  for (const std::string& line :
       krquery::EntrustAnswerLines(reinterpret_cast<const CKROptionAnsFun0200*>(rows), count, lineRule))
    KR_AddLogInfo(module, 7, "%s", line.c_str());
}
