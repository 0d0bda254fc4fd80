-- Registers members to courses: every request a (course, member) pair not used before,
-- so a working server answers each one with 201. Answers are counted by status.
--   wrk -s register.lua <url> -- societeId firstCours courseCount firstMember memberCount
local threads = {}
local nextId = 0

function setup(thread)
  thread:set("tid", nextId)
  nextId = nextId + 1
  table.insert(threads, thread)
end

function init(args)
  societe = tonumber(args[1])
  firstCours, courseCount = tonumber(args[2]), tonumber(args[3])
  firstMember, memberCount = tonumber(args[4]), tonumber(args[5])
  stride = tonumber(args[6])
  sent = 0
  statuses = {}
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/json"
end

function request()
  -- Threads interleave over one sequence of pairs; the last pair (last course, last
  -- member) is reached only after courseCount * memberCount requests.
  local g = sent * stride + tid
  sent = sent + 1
  local body = string.format('{"societeId":%d,"coursId":%d,"clientId":%d}', societe,
    firstCours + g % courseCount, firstMember + math.floor(g / courseCount) % memberCount)
  return wrk.format(nil, nil, nil, body)
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for status, n in pairs(thread:get("statuses")) do
      total[status] = (total[status] or 0) + n
    end
  end
  for status, n in pairs(total) do
    io.write(string.format("status %d: %d\n", status, n))
  end
end
