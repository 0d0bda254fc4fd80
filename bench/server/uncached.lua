-- Every request carries a query of its own (an extra parameter the server ignores), so
-- that no answer comes from the server's answer cache: what a list costs while other
-- people keep writing, each write making the kept answers stale.
local threads = 0

function setup(thread)
  thread:set("tag", threads)
  threads = threads + 1
end

local sent = 0

request = function()
  sent = sent + 1
  local sep = wrk.path:find("?", 1, true) and "&" or "?"
  return wrk.format(nil, wrk.path .. sep .. "uncached=" .. tag .. "-" .. sent)
end
