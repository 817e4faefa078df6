#pragma once
// The round marks of the means of payment a rail takes, painted by the app:
// a coloured disc with a white sign, designed on a 32-unit box.

#include <vector>

#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

enum class PayMark { usdt, usdc, btc, eth, sol, ton, trx, bnb, paypal, card };

ui::Color payMarkColor(PayMark mark);

inline const std::vector<PayMark> kWorldMarks = {PayMark::usdt, PayMark::usdc, PayMark::btc, PayMark::eth,
                                                 PayMark::sol,  PayMark::ton,  PayMark::trx, PayMark::bnb};
inline const std::vector<PayMark> kPatreonMarks = {PayMark::paypal, PayMark::card};

ui::Ref PayMarkIcon(PayMark mark, double size);
// Each mark overlapping the one before by 6, in a thin dark outline.
ui::Ref PayMarkRow(std::vector<PayMark> marks, double size);
// (n − 1) × (size − 6) + size.
double payMarkRowWidth(std::size_t count, double size);

}  // namespace bl
