#!/usr/bin/env python3
"""The backtest's peer: one Basket Bias rule over minute bars, in pandas and numpy.

    python3 bench/peer/backtest.py BARS_DIR FROM TO ENTER EXIT THRESHOLD SPREAD

Reads the 14 SYMBOL.csv files ("YYYY-MM-DD HH:MM,open,high,low,close" in UTC),
checks every bar's four prices (above 0, below 500), and for every trading day
from FROM to TO: each pair's quote at ENTER and EXIT (New York time, the last
close at or before it), its reference close (the last close before the
session, which starts at 17:00 New York the day before), the 14 moves in pips
(signed by the pair's group), the Basket Bias, a buy at THRESHOLD or more or a
sell at -THRESHOLD or less, and the basket's profit at EXIT less the 14 spreads.
Prints the trades and the net pips: what halyard-study backtest does for one rule,
written the way an analyst would.
"""
import sys

import numpy as np
import pandas as pd

PAIRS = {  # symbol: (pip factor, +1 in the first group, -1 in the second)
    "GBPUSD": (10000, -1), "EURGBP": (10000, -1), "GBPJPY": (100, +1),
    "USDCHF": (10000, -1), "CADJPY": (100, +1), "AUDJPY": (100, -1),
    "EURJPY": (100, -1), "EURUSD": (10000, +1), "USDJPY": (100, +1),
    "AUDUSD": (10000, +1), "USDCAD": (10000, +1), "GBPCHF": (10000, -1),
    "CHFJPY": (100, -1), "EURCHF": (10000, +1),
}
NEW_YORK = "America/New_York"


def read_pair(path):
    bars = pd.read_csv(path, header=None, names=["time", "open", "high", "low", "close"],
                       dtype={"time": str})
    prices = bars[["open", "high", "low", "close"]].to_numpy()
    if not ((prices > 0) & (prices < 500)).all():
        sys.exit(f"{path}: a price is not above 0 and below 500")
    times = pd.to_datetime(bars["time"], format="%Y-%m-%d %H:%M", utc=True)
    return pd.Series(bars["close"].to_numpy(), index=times).sort_index()


def moments(days, clock):
    """The UTC moment of a New York clock time in each day's session."""
    hours, minutes = (int(x) for x in clock.split(":"))
    local = days + pd.Timedelta(hours=hours, minutes=minutes)
    # A time after 17:00 belongs to the evening before the day.
    if hours * 60 + minutes >= 17 * 60:
        local = local - pd.Timedelta(days=1)
    return local.tz_localize(NEW_YORK).tz_convert("UTC")


def main(folder, first, last, enter, exit_, threshold, spread):
    days = pd.bdate_range(first, last)
    starts = (days - pd.offsets.BDay(1) + pd.Timedelta(hours=17)).tz_localize(
        NEW_YORK).tz_convert("UTC")
    at_entry, at_exit = moments(days, enter), moments(days, exit_)
    moves = np.zeros(len(days))
    profit = np.zeros(len(days))
    entry_quotes, exit_quotes = {}, {}
    for symbol, (pip, group) in PAIRS.items():
        closes = read_pair(f"{folder}/{symbol}.csv")
        reference = closes.asof(starts - pd.Timedelta(seconds=1)).to_numpy()
        entry_quotes[symbol] = closes.asof(at_entry).to_numpy()
        exit_quotes[symbol] = closes.asof(at_exit).to_numpy()
        moves += np.rint(group * (entry_quotes[symbol] - reference) * pip)
    bias = np.rint(moves)
    direction = np.where(bias >= threshold, 1, np.where(bias <= -threshold, -1, 0))
    for symbol, (pip, _) in PAIRS.items():
        profit += direction * (exit_quotes[symbol] - entry_quotes[symbol]) * pip
    traded = direction != 0
    net = np.rint(profit[traded]) - 14 * spread
    trades = pd.DataFrame({"day": days[traded].strftime("%Y-%m-%d"), "bias": bias[traded],
                           "direction": direction[traded], "net": net})
    print(trades.to_csv(index=False), end="")
    print(f"trades {len(trades)}, net {net.sum():.1f} pips")


if __name__ == "__main__":
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    a = sys.argv
    main(a[1], a[2], a[3], a[4], a[5], int(a[6]), float(a[7]))
