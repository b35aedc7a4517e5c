-- wrk script of bench/services: one make after another on each connection, as the
-- program makes them: a sign post of style 3 with words of its own, then the picture
-- that the reply names. The Host line comes from the command line (-H).
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local count = 0
local pictures = {}
local tail = "&id1609=vobta&id1608=vobta_com&id1=117&id2=&id3=&id4=%23D29FA6&idi=vobta&id5=364&id6=1"

function request()
  local picture = table.remove(pictures)
  if picture then
    return wrk.format("GET", "/" .. picture)
  end
  count = count + 1
  local words = "Bench%20" .. id .. "%20" .. count
  return wrk.format("POST", "/p/re105.php", {["Content-Type"] = "application/x-www-form-urlencoded"},
                    "id=" .. words .. tail)
end

function response(status, headers, body)
  local picture = body:match('%.%./(pic/[^"]+)">')
  if picture then
    table.insert(pictures, picture)
  end
end
