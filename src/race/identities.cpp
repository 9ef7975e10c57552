// Robot identities for the line-up: the roster shuffled at every reset and
// handed out in that order, by class or by race number.
#include <cstdio>
#include <cstring>

#include "bike/bike.h"
#include "race/race_local.h"
#include "robot/robot.h"

static int g_order[ROBOT_ROSTER_SIZE];  // shuffled roster indices
static bool g_used[ROBOT_ROSTER_SIZE];  // by roster index
static int g_reuse_number;              // next number for a reused identity

void robot_identities_shuffle() {
  for (int i = 0; i < ROBOT_ROSTER_SIZE; i++) {
    g_order[i] = i;
    g_used[i] = false;
  }
  for (int n = ROBOT_ROSTER_SIZE - 1; n >= 1; n--) {
    int k = (int)((random_next() >> 16) % (uint32_t)n);
    int t = g_order[n];
    g_order[n] = g_order[k];
    g_order[k] = t;
  }
  g_reuse_number = 100;
}

static bool of_class(int index, int code) {
  const char* model = robot_roster(index)->model;
  if (code == ENTRANT_ROBOT_125) return std::strstr(model, "125") != nullptr;
  if (code == ENTRANT_ROBOT_250) return std::strstr(model, "250") != nullptr;
  return true;
}

static int by_number(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  for (int i = 0; i < ROBOT_ROSTER_SIZE; i++)
    if (!std::strcmp(robot_roster(i)->number, text)) return i;
  return -1;
}

// The first unused identity in shuffled order that fits; when the class has
// none left, the first of the class is ridden again under a new number.
int robot_identity_take(int code, char number[8]) {
  int pick = -1;
  if (code >= ENTRANT_ROBOT_NUMBER) {
    pick = by_number(code - ENTRANT_ROBOT_NUMBER);
    if (pick >= 0 && g_used[pick]) pick = -1;
    if (pick < 0) code = ENTRANT_ROBOT;
  }
  for (int i = 0; i < ROBOT_ROSTER_SIZE && pick < 0; i++)
    if (!g_used[g_order[i]] && of_class(g_order[i], code)) pick = g_order[i];
  if (pick >= 0) {
    g_used[pick] = true;
    std::snprintf(number, 8, "%s", robot_roster(pick)->number);
    return pick;
  }
  for (int i = 0; i < ROBOT_ROSTER_SIZE && pick < 0; i++)
    if (of_class(g_order[i], code)) pick = g_order[i];
  char text[16];
  std::snprintf(text, sizeof text, "%d", g_reuse_number);
  if (g_reuse_number < 9999999) g_reuse_number++;
  std::snprintf(number, 8, "%.7s", text);
  return pick;
}
