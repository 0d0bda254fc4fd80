-- A club's day at once: the administrator lists courses, members and registrations,
-- registers members and sells credits; coaches list their courses and a course's
-- registrations and mark attendance; members look at the courses open to them, their
-- calendar and their credits, and ask for places. Every request carries the token of
-- the user it stands for.
--   wrk -s mixed.lua <url> -- <users file> societeId firstCours courseCount firstMember memberCount
--                               typeCoursId threads
-- The users file holds one line per signed-in user: "role id token", and for a coach
-- also the ids of registrations to one of his courses and that course's id
-- ("coach id token reg1,reg2,... coursId").
-- Answers are counted by status; a 409 saying the member is already registered is the
-- expected answer to a member asking again for a place he already asked for, and is
-- counted apart.
local threads = {}
local nextId = 0

function setup(thread)
  thread:set("tid", nextId)
  nextId = nextId + 1
  table.insert(threads, thread)
end

local function split(text, sep)
  local out = {}
  for part in string.gmatch(text, "[^" .. sep .. "]+") do table.insert(out, part) end
  return out
end

-- What each role asks for, by weight out of 100 for that role.
local plan = {
  admin = { {"cours", 25}, {"users", 10}, {"participants", 25}, {"register", 25}, {"purchase", 15} },
  coach = { {"coachCours", 35}, {"approved", 35}, {"attendance", 30} },
  member = { {"available", 30}, {"calendar", 30}, {"credits", 20}, {"ask", 20} },
}
-- Share of the requests per role.
local roleShare = { {"admin", 20}, {"coach", 20}, {"member", 60} }

function init(args)
  local file = assert(io.open(args[1], "r"))
  users = { admin = {}, coach = {}, member = {} }
  for line in file:lines() do
    local f = split(line, " ")
    local u = { id = tonumber(f[2]), auth = "Bearer " .. f[3], regs = {}, course = tonumber(f[5]) }
    if f[4] then for _, r in ipairs(split(f[4], ",")) do table.insert(u.regs, tonumber(r)) end end
    table.insert(users[f[1]], u)
  end
  file:close()
  societe = tonumber(args[2])
  firstCours, courseCount = tonumber(args[3]), tonumber(args[4])
  firstMember, memberCount = tonumber(args[5]), tonumber(args[6])
  typeCours = tonumber(args[7])
  stride = tonumber(args[8])
  sent = 0
  statuses = {}
  -- A deck of 100 (role, kind) pairs, dealt in a fixed shuffled order.
  deck = {}
  for _, rs in ipairs(roleShare) do
    local role, share = rs[1], rs[2]
    for _, k in ipairs(plan[role]) do
      for _ = 1, math.floor(share * k[2] / 100 + 0.5) do table.insert(deck, { role, k[1] }) end
    end
  end
  math.randomseed(1000 + tid)
  for i = #deck, 2, -1 do
    local j = math.random(i)
    deck[i], deck[j] = deck[j], deck[i]
  end
end

local json = "application/json"

local function build(role, kind, u, g)
  local h = { ["Authorization"] = u.auth }
  if kind == "cours" then
    return "GET", "/cours?societeId=" .. societe, h
  elseif kind == "users" then
    return "GET", "/users?societeId=" .. societe, h
  elseif kind == "participants" then
    return "GET", "/courssparticipants?coursId=" .. (firstCours + g % courseCount), h
  elseif kind == "register" then
    -- A pair never used before: members from the end of the list, so that they do not
    -- meet the places the signed-in members ask for.
    h["Content-Type"] = json
    local cours = firstCours + g % courseCount
    local member = firstMember + memberCount - 1 - math.floor(g / courseCount) % (memberCount - 100)
    return "POST", "/courssparticipants", h,
      string.format('{"societeId":%d,"coursId":%d,"clientId":%d}', societe, cours, member)
  elseif kind == "purchase" then
    h["Content-Type"] = json
    return "POST", "/decomptes", h,
      string.format('{"societeId":%d,"clientId":%d,"typeCoursId":%d,"quantite":5,"montant":45}', societe,
        firstMember + g % memberCount, typeCours)
  elseif kind == "coachCours" then
    return "GET", "/cours?societeId=" .. societe .. "&coachId=" .. u.id, h
  elseif kind == "approved" then
    return "GET", "/courssparticipants?coursId=" .. u.course .. "&status=approved", h
  elseif kind == "attendance" then
    h["Content-Type"] = json
    local reg = u.regs[g % #u.regs + 1]
    if g % 2 == 0 then
      return "PUT", "/courssparticipants/" .. reg, h, '{"present":true,"decompte":false}'
    end
    return "PUT", "/courssparticipants/" .. reg, h, '{"present":false}'
  elseif kind == "available" then
    return "GET", "/cours/available", h
  elseif kind == "calendar" then
    return "GET", "/calendar/mine", h
  elseif kind == "credits" then
    return "GET", "/decomptes?societeId=" .. societe .. "&clientId=" .. u.id, h
  elseif kind == "ask" then
    h["Content-Type"] = json
    return "POST", "/courssparticipants", h,
      string.format('{"societeId":%d,"coursId":%d,"clientId":%d}', societe,
        firstCours + math.floor(g / #users.member) % courseCount, u.id)
  end
end

function request()
  local g = sent * stride + tid
  sent = sent + 1
  local card = deck[g % #deck + 1]
  local role, kind = card[1], card[2]
  local list = users[role]
  local u = list[math.floor(g / #deck) % #list + 1]
  local method, path, headers, body = build(role, kind, u, g)
  return wrk.format(method, path, headers, body)
end

function response(status, headers, body)
  local key = tostring(status)
  if status == 409 and body and string.find(body, "inscrit", 1, true) then key = "409-already" end
  statuses[key] = (statuses[key] or 0) + 1
end

function done(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for key, n in pairs(thread:get("statuses")) do total[key] = (total[key] or 0) + n end
  end
  for key, n in pairs(total) do io.write(string.format("status %s: %d\n", key, n)) end
end
