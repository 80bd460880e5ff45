object A: TA
  S = #55296
end
