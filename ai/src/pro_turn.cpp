/*
 * Applies the rules of the game to a simulated shot. judgeShot() reads the shot's events in order,
 * decides whether it fouled, won, lost or kept the turn, and lists the balls each side goes for
 * next, taken from the table that tableAfter() says is left. The turn and the table passed in are
 * not changed.
 */
#include "ai/pro_turn.h"

#include <algorithm>
#include <set>

namespace {

bool isSolid(int ball) { return ball >= 1 && ball <= 7; }
bool isStripe(int ball) { return ball >= 9 && ball <= 15; }

// The balls of a group still on the cloth, or the eight once none is left.
std::vector<int> groupLeft(const TableState& after, bool solids) {
  std::vector<int> out;
  for (const TableState::Ball& b : after.balls) {
    if (solids ? isSolid(b.number) : isStripe(b.number)) out.push_back(b.number);
  }
  std::sort(out.begin(), out.end());
  if (out.empty() && after.find(8)) out.push_back(8);
  return out;
}

std::vector<int> openTargets(const TableState& after) {
  std::vector<int> out;
  for (const TableState::Ball& b : after.balls) {
    if (b.number != 0 && b.number != 8) out.push_back(b.number);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool ProTurn::isTarget(int ball) const { return std::find(targets.begin(), targets.end(), ball) != targets.end(); }

// The eight belongs to no group, so potting it alone never keeps the turn.
bool ProTurn::isOwnGroup(int ball) const {
  if (ball <= 0 || ball == 8) return false;
  return openTable || (shooterSolids ? isSolid(ball) : isStripe(ball));
}

TableState tableAfter(const TableState& before, const ShotOutcome& outcome) {
  TableState after;
  for (const TableState::Ball& b : before.balls) {
    const BallOutcome* o = outcome.find(b.number);
    // A ball without an outcome is left out just like a potted one.
    if (!o || o->potted) continue;
    after.balls.push_back({b.number, o->position, {}});
  }
  return after;
}

ShotVerdict judgeShot(const ProTurn& turn, const TableState& before, const ShotOutcome& outcome, int calledPocket) {
  ShotVerdict v;
  int firstAt = -1;
  bool band = false;
  int eightPocket = 0;
  std::set<int> railed;  // object balls that met a cushion (the break's count)
  for (std::size_t i = 0; i < outcome.events.size(); ++i) {
    const ShotEvent& e = outcome.events[i];
    switch (e.kind) {
      case ShotEvent::Kind::FirstContact:
        if (v.firstHit < 0) {
          v.firstHit = e.other;
          firstAt = static_cast<int>(i);
        }
        break;
      case ShotEvent::Kind::Cushion:
        // Only cushions after the first contact count, so a cue ball that comes off a rail onto a
        // ball still needs another cushion or a pot.
        if (firstAt >= 0) band = true;
        if (e.ball != 0) railed.insert(e.ball);
        break;
      case ShotEvent::Kind::Pot:
        // a pot counts as a cushion for the no-rail rule
        band = true;
        if (e.ball == 0) {
          v.scratch = true;
        } else {
          v.potted.push_back(e.ball);
          // Relies on pocket numbers starting at 1, as 0 means the eight is still up.
          if (e.ball == 8) eightPocket = e.pocket;
        }
        break;
    }
  }
  bool legalPot = std::any_of(v.potted.begin(), v.potted.end(), [&](int b) { return turn.isOwnGroup(b); });
  if (turn.breakShot && !legalPot && railed.size() < 4) v.foul = true;  // not a legal break
  if (v.firstHit < 0 || !turn.isTarget(v.firstHit) || !band || v.scratch) v.foul = true;

  bool eightDown = eightPocket != 0;
  // On the break the eight neither wins nor loses. Later, onTheEight describes the table before
  // the shot, so dropping the group's last ball and the eight together loses.
  if (eightDown && !turn.breakShot) {
    if (turn.onTheEight && !v.foul && (!turn.callsTheEight || eightPocket == calledPocket)) {
      v.won = true;
    } else {
      v.lost = true;
    }
  }
  // A finished game leaves both lists of next targets empty.
  if (v.won || v.lost) return v;
  v.keepsTurn = !v.foul && legalPot;

  TableState after = tableAfter(before, outcome);
  if (turn.openTable) {
    // the first ball potted in a foul-free shot after the break takes its group
    int first = 0;
    for (int b : v.potted) {
      if (b != 8) {
        first = b;
        break;
      }
    }
    if (!v.foul && !turn.breakShot && first) {
      // With 11 potted first, isSolid gives false, so the shooter goes on with the stripes and the
      // opponent gets the solids.
      v.nextTargets = groupLeft(after, isSolid(first));
      v.nextOpponentTargets = groupLeft(after, !isSolid(first));
    } else {
      v.nextTargets = v.nextOpponentTargets = openTargets(after);
    }
  } else {
    v.nextTargets = groupLeft(after, turn.shooterSolids);
    v.nextOpponentTargets = groupLeft(after, !turn.shooterSolids);
  }
  return v;
}
